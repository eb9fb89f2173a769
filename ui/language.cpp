#include "language.h"

#include "catalogue_files.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace ui {

namespace {

// A compiled catalogue as msgfmt writes it (GNU .mo): a header, then two tables of (length,
// offset) pairs, the keys sorted by their bytes and their translations in the same order.
class MoFile {
public:
    MoFile() = default;
    explicit MoFile(std::span<const std::uint8_t> bytes)
        : m_bytes(bytes) {
        if (bytes.size() < 28)
            return;
        const std::uint32_t magic = word(0, false);
        if (magic == 0x950412de) {
            m_bigEndian = false;
        } else if (magic == 0xde120495) {
            m_bigEndian = true;
        } else {
            return;
        }
        m_count = word(8);
        m_keys = word(12);
        m_translations = word(16);
        if (m_keys + 8ull * m_count > bytes.size() ||
            m_translations + 8ull * m_count > bytes.size())
            m_count = 0;
    }

    // The translation of the key, or nothing where the catalogue has none.
    std::string_view find(std::string_view key) const {
        std::uint32_t low = 0;
        std::uint32_t high = m_count;
        while (low < high) {
            const std::uint32_t middle = low + (high - low) / 2;
            const std::string_view probe = string(m_keys, middle);
            if (probe == key)
                return string(m_translations, middle);
            if (probe < key)
                low = middle + 1;
            else
                high = middle;
        }
        return {};
    }

private:
    std::uint32_t word(std::size_t at) const { return word(at, m_bigEndian); }
    std::uint32_t word(std::size_t at, bool bigEndian) const {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t byte = m_bytes[at + (bigEndian ? i : 3 - i)];
            value = value << 8 | byte;
        }
        return value;
    }
    std::string_view string(std::uint32_t table, std::uint32_t index) const {
        const std::uint32_t length = word(table + 8 * index);
        const std::uint32_t offset = word(table + 8 * index + 4);
        if (offset + std::uint64_t{length} > m_bytes.size())
            return {};
        return {reinterpret_cast<const char *>(m_bytes.data()) + offset, length};
    }

    std::span<const std::uint8_t> m_bytes;
    bool m_bigEndian = false;
    std::uint32_t m_count = 0;
    std::uint32_t m_keys = 0;
    std::uint32_t m_translations = 0;
};

struct Chosen {
    std::string language = designLanguage;
    MoFile catalogue;
};

Chosen &chosen() {
    static Chosen state;
    return state;
}

Text lookUp(const std::string &key, std::u16string_view designText) {
    const std::string_view found = chosen().catalogue.find(key);
    return found.empty() ? Text(designText) : fromUtf8(found);
}

// "en_US.UTF-8", "en-us" and "EN_US@euro" all name en_US; the language alone is tried after it.
std::vector<std::string> candidates(const std::string &name) {
    std::string base = name.substr(0, name.find_first_of(".@"));
    std::replace(base.begin(), base.end(), '-', '_');
    const std::size_t underscore = base.find('_');
    std::string language = base.substr(0, underscore);
    // ASCII only, whatever the C library's locale.
    std::transform(language.begin(), language.end(), language.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    if (language.empty())
        return {};
    if (underscore == std::string::npos)
        return {language};
    std::string country = base.substr(underscore + 1);
    std::transform(country.begin(), country.end(), country.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return {language + "_" + country, language};
}

} // namespace

Text tr(std::u16string_view designText) {
    return lookUp(toUtf8(designText), designText);
}

Text tr(std::u16string_view context, std::u16string_view designText) {
    // gettext keeps a context before its key, parted by EOT.
    return lookUp(toUtf8(context) + '\x04' + toUtf8(designText), designText);
}

Text trFormat(std::u16string_view designText, std::initializer_list<Text> arguments) {
    const Text format = tr(designText);
    Text out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != u'%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        if (format[i + 1] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        std::size_t index = next++;
        std::size_t at = i + 1;
        std::size_t position = 0;
        while (at < format.size() && format[at] >= u'0' && format[at] <= u'9')
            position = position * 10 + (format[at++] - u'0');
        if (at < format.size() && format[at] == u'$' && position > 0) {
            index = position - 1;
            ++at;
        } else {
            at = i + 1;
        }
        if (at < format.size() && format[at] == u's') {
            if (index < arguments.size())
                out += arguments.begin()[index];
            i = at;
        } else {
            out += format[i];
        }
    }
    return out;
}

std::string chooseLanguage(const std::vector<std::string> &wanted) {
    Chosen &state = chosen();
    state = Chosen{};
    for (const std::string &name : wanted) {
        for (const std::string &candidate : candidates(name)) {
            if (candidate == designLanguage)
                return state.language;
            for (const catalogues::CatalogueFile &file : catalogues::files) {
                if (candidate == file.language) {
                    state.language = file.language;
                    state.catalogue = MoFile(file.mo);
                    return state.language;
                }
            }
        }
    }
    return state.language;
}

const std::string &language() {
    return chosen().language;
}

std::vector<std::string> availableLanguages() {
    std::vector<std::string> languages{designLanguage};
    for (const catalogues::CatalogueFile &file : catalogues::files)
        languages.emplace_back(file.language);
    return languages;
}

std::vector<std::string>
environmentLanguages(const std::function<const char *(const char *)> &variable) {
    const auto value = [&](const char *name) {
        const char *set = variable(name);
        return std::string(set ? set : "");
    };
    std::string locale;
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = value(name);
        if (!locale.empty())
            break;
    }
    if (locale.empty() || locale == "C" || locale == "POSIX")
        return {};
    std::vector<std::string> languages = languageList(value("LANGUAGE"));
    languages.push_back(locale);
    return languages;
}

std::vector<std::string> languageList(std::string_view list) {
    std::vector<std::string> languages;
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        if (end > start)
            languages.emplace_back(list.substr(start, end - start));
        start = end + 1;
    }
    return languages;
}

} // namespace ui
