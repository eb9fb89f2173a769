#include "about_dialog.h"
#include "doctest_text.h"
#include "form_driver.h"
#include "identity.h"
#include "language.h"
#include "main_window.h"
#include "recording_desktop.h"
#include "rules/random_source.h"

#include <doctest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Languages = std::vector<std::string>;

// Back to the design's language when a case ends, whatever it chose.
struct LanguageGuard {
    ~LanguageGuard() { ui::chooseLanguage({}); }
};

// Kana, kanji, full-width forms and Japanese punctuation: what an English player cannot read.
bool hasJapanese(const ui::Text &text) {
    ui::Text rest = text;
    for (std::size_t at; (at = rest.find(ui::applicationTitle)) != ui::Text::npos;)
        rest.erase(at, ui::applicationTitle.size());
    for (char16_t c : rest) {
        if ((c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) ||
            (c >= 0xFF00 && c <= 0xFFEF))
            return true;
    }
    return false;
}

// Everything the window shows and a reader says of it, as the front ends take it from the
// model: captions, names, descriptions, spoken texts, the menu and the opening announcement.
std::vector<ui::Text> textsOf(const ui::Window &window) {
    std::vector<ui::Text> texts{window.caption(), window.accessibleDescription(),
                                window.openingAnnouncement()};
    for (const ui::MenuEntry *entry : window.menu())
        texts.push_back(entry->caption());
    for (const ui::Control *control : window.controls()) {
        texts.push_back(control->accessibleName());
        texts.push_back(control->accessibleDescription());
        if (control->kind() == ui::Control::Kind::Label) {
            const auto &label = static_cast<const ui::Label &>(*control);
            texts.insert(texts.end(), {label.caption(), label.spokenText(), label.announcement()});
        } else if (control->kind() == ui::Control::Kind::CommandButton) {
            texts.push_back(static_cast<const ui::CommandButton &>(*control).caption());
        }
    }
    return texts;
}

// A whole game on the null front end: a stake on the favourite each race, every text looked
// at after each step, and the version dialog opened on the way.
std::vector<ui::Text> playWholeGame(RecordingDesktop &desktop, MainWindow &form) {
    std::vector<ui::Text> seen;
    const auto look = [&] {
        const std::vector<ui::Text> now = textsOf(form);
        seen.insert(seen.end(), now.begin(), now.end());
    };
    desktop.show(form);
    look();
    form.versionMenu->click();
    REQUIRE(form.about());
    const std::vector<ui::Text> about = textsOf(*form.about());
    seen.insert(seen.end(), about.begin(), about.end());
    form.about()->okButton->click();
    for (int race = 1; race <= 8; ++race) {
        form.horse(1 + race % 6).stakeButton->click();
        look();
        form.startButton->click();
        tickIfEnabled(form.gateTimer);
        while (tickIfEnabled(form.runTimer))
            tickIfEnabled(form.gallopTimer);
        desktop.answerAll();
        look();
        if (race < 8)
            form.nextRaceButton->click();
    }
    seen.insert(seen.end(), desktop.messages.begin(), desktop.messages.end());
    return seen;
}

} // namespace

// gettext's order, read from the names alone: under C or POSIX nothing (LANGUAGE ignored, as
// glibc does), else LANGUAGE's list before the locale, and LC_ALL before LC_MESSAGES before LANG.
TEST_CASE("playerLanguagesAreReadFromTheEnvironmentAsGettextDoes") {
    struct Row {
        std::map<std::string, std::string> environment;
        Languages languages;
        std::string chosen;
    };
    const Row rows[] = {
        {{}, {}, "ja"},
        {{{"LANG", "C"}, {"LANGUAGE", "en"}}, {}, "ja"},
        {{{"LC_ALL", "POSIX"}, {"LANG", "en_US.UTF-8"}}, {}, "ja"},
        {{{"LANG", "en_US.UTF-8"}}, {"en_US.UTF-8"}, "en"},
        {{{"LANG", "ja_JP.UTF-8"}}, {"ja_JP.UTF-8"}, "ja"},
        // The only locale generated on many containers: the language comes from LANGUAGE.
        {{{"LANG", "C.UTF-8"}}, {"C.UTF-8"}, "ja"},
        {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "en"}}, {"en", "C.UTF-8"}, "en"},
        {{{"LC_ALL", "en_GB.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}, {"LANG", "ja_JP.UTF-8"}},
         {"en_GB.UTF-8"},
         "en"},
        {{{"LC_MESSAGES", "en_AU.UTF-8"}, {"LANG", "ja_JP.UTF-8"}}, {"en_AU.UTF-8"}, "en"},
        {{{"LANGUAGE", "fr:ja:en"}, {"LANG", "de_DE.UTF-8"}},
         {"fr", "ja", "en", "de_DE.UTF-8"},
         "ja"},
        {{{"LANGUAGE", "fr::en_US"}, {"LANG", "de_DE.UTF-8"}},
         {"fr", "en_US", "de_DE.UTF-8"},
         "en"},
        {{{"LANG", "de_DE.UTF-8"}}, {"de_DE.UTF-8"}, "ja"},
    };
    LanguageGuard guard;
    for (const Row &row : rows) {
        const Languages languages = ui::environmentLanguages([&](const char *name) -> const char * {
            const auto found = row.environment.find(name);
            return found == row.environment.end() ? nullptr : found->second.c_str();
        });
        CAPTURE(row.chosen);
        CHECK(languages == row.languages);
        CHECK(ui::chooseLanguage(languages) == row.chosen);
        CHECK(ui::language() == row.chosen);
    }
}

// As Windows and the browsers name them too: the first the game speaks wins, with or without
// its country, in any case.
TEST_CASE("theFirstLanguageTheGameSpeaksIsChosen") {
    const std::pair<Languages, std::string> rows[] = {
        {{"en-US", "ja"}, "en"},       {{"ja-JP", "en-US"}, "ja"}, {{"EN_gb"}, "en"},
        {{"fr-FR", "de", "en"}, "en"}, {{"pt-BR"}, "ja"},          {{""}, "ja"},
        {{"en@euro"}, "en"},           {{"english"}, "ja"},
    };
    LanguageGuard guard;
    CHECK(ui::availableLanguages() == Languages{"ja", "en"});
    for (const auto &row : rows) {
        CAPTURE(row.second);
        CHECK(ui::chooseLanguage(row.first) == row.second);
    }
}

TEST_CASE("formatsTakeTheirArgumentsInPlace") {
    LanguageGuard guard;
    ui::chooseLanguage({});
    CHECK(ui::trFormat(u"%s番の馬", {u"3"}) == u"3番の馬");
    CHECK(ui::trFormat(u"予想%1$sの%2$s番", {u"4", u"6"}) == u"予想4の6番");
    CHECK(ui::trFormat(u"%2$s-%1$s", {u"a", u"b"}) == u"b-a");
    CHECK(ui::trFormat(u"100%% %s", {u"x"}) == u"100% x");
    ui::chooseLanguage({"en"});
    CHECK(ui::trFormat(u"予想%1$sの%2$s番", {u"4", u"6"}) == u"tipster 4, horse 6");
    CHECK(ui::trFormat(u"%sのﾊﾞｰｼﾞｮﾝ情報", {ui::applicationTitle}) == u"About ぽてとこ");
}

// Under a Japanese locale, C or a language without a catalogue, the design's texts exactly.
TEST_CASE("theDesignsJapaneseWhereNoCatalogueMatches") {
    LanguageGuard guard;
    for (const Languages &wanted : {Languages{"ja_JP.UTF-8"}, Languages{}, Languages{"de"}}) {
        ui::chooseLanguage(wanted);
        RecordingDesktop desktop;
        rules::Mt19937Source random(5);
        MainWindow form(desktop, random);
        CHECK(form.startButton->caption() == u"れーすすたーと！");
        CHECK(form.redoButton->caption() == u"BETやり直し");
        CHECK(form.oddsUnits->caption() == u"ばいばいばいばいばいばい");
        CHECK(form.menu()[0]->caption() == u"ばあじょん情報");
        CHECK(form.horse(2).markCells[3]->accessibleName() == u"予想4の2番");
        CHECK(form.finishingSlots()[0]->accessibleName() == u"1着");
        CHECK(form.balance->spokenText() == u"のこり 30 point");
        form.versionMenu->click();
        REQUIRE(form.about());
        CHECK(form.about()->caption() == u"ぽてとこのﾊﾞｰｼﾞｮﾝ情報");
        CHECK(form.about()->versionLabel->caption() == u"ﾊﾞｰｼﾞｮﾝ 1.0.2");
        CHECK(form.about()->descriptionLabel->caption() ==
              u"ご感想や不具合のお知らせは、配布元の連絡先までお寄せください。"
              u"がんばって予想してねっ。");
        CHECK(ui::announcementSeparator() == u"、");
    }
}

TEST_CASE("aWholeGameInEnglishShowsAndSaysNoJapanese") {
    LanguageGuard guard;
    REQUIRE(ui::chooseLanguage({"en_US.UTF-8"}) == "en");
    RecordingDesktop desktop;
    rules::Mt19937Source random(2027);
    MainWindow form(desktop, random);
    const std::vector<ui::Text> seen = playWholeGame(desktop, form);
    CHECK(seen.size() > 1000);
    for (const ui::Text &text : seen) {
        CAPTURE(text);
        CHECK_FALSE(hasJapanese(text));
    }
    CHECK(form.startButton->caption() == u"Let's raaace!");
    CHECK(form.balance->spokenText() == u"balance " + form.balance->caption() + u" points");
    CHECK(form.raceNumber->spokenText() == u"race 8 of 8");
    // The game's rules read numbers and marks back, never words: they play on unchanged.
    REQUIRE(desktop.messages.size() >= 4);
    CHECK(desktop.messages.front() == u"Aaand... every horse is home!");
    const auto last = desktop.messages.end();
    CHECK(std::vector<ui::Text>(last - 3, last) ==
          std::vector<ui::Text>{u"That's aaall the races!\rThanks for playing, champ!",
                                u"Final score: " + numberCaption(form.state().balance) + u" pts!",
                                u"Come play again! Bye-byeee!"});
    CHECK(desktop.endRequests == 1);
}
