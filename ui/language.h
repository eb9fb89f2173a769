#pragma once

#include "text.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// The design's own language: its Japanese texts are the keys of every catalogue (gettext's
// msgids) and show as they stand wherever no catalogue matches the player's language.
inline constexpr char designLanguage[] = "ja";

// The player's text for a text of the design, from the catalogue chosen by chooseLanguage().
Text tr(std::u16string_view designText);
// The same text said in another place: a context tells the translator it is, say, spoken
// rather than shown, where the two read differently in their language.
Text tr(std::u16string_view context, std::u16string_view designText);
// A text with numbers in it, gettext's c-format: "%s" takes the next argument, "%1$s" the
// first; the translation may put them in another order.
Text trFormat(std::u16string_view designText, std::initializer_list<Text> arguments);
// Marks a text for the catalogue where it stands in a table; tr() looks it up later.
constexpr const char16_t *trNoop(const char16_t *designText) {
    return designText;
}

// Takes the first of the player's languages, most wanted first, that the game speaks. Each is
// a locale name as the platform gives it ("en_US.UTF-8", "en-GB", "ja"): the language with its
// country first, then the language alone. Returns the language taken, or designLanguage where
// none matches.
std::string chooseLanguage(const std::vector<std::string> &wanted);
// The language chosen, as its catalogue is named ("ja", "en", "pt_BR").
const std::string &language();
// The languages the game speaks: the design's, then one a catalogue.
std::vector<std::string> availableLanguages();

// A list of languages parted by ':', as LANGUAGE gives it; empty entries are dropped.
std::vector<std::string> languageList(std::string_view list);

// The player's languages as gettext reads them from the environment: none under the C or
// POSIX locale (LANGUAGE is ignored there), else LANGUAGE's list, then the first of LC_ALL,
// LC_MESSAGES and LANG that is set. Only the names are read, so a locale that is not
// generated still picks its catalogue.
std::vector<std::string>
environmentLanguages(const std::function<const char *(const char *)> &variable);

} // namespace ui
