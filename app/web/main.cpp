#include "js_page.h"
#include "language.h"
#include "main_window.h"
#include "rules/random_source.h"
#include "web_desktop.h"

namespace {

// One game: a fresh generator, seeded from the clock, and a fresh main window.
class WebGame final : public ui::web::Game {
public:
    explicit WebGame(ui::Desktop &desktop)
        : m_random(rules::clockSeed())
        , m_form(desktop, m_random) {
        desktop.show(m_form);
    }

private:
    rules::Mt19937Source m_random;
    MainWindow m_form;
};

} // namespace

// The page stays open after the game has ended: the end notice's button starts the next one.
int main() {
    ui::chooseLanguage(ui::web::JsPage::playerLanguages());
    ui::web::JsPage page;
    ui::web::WebDesktop desktop(page);
    for (;;) {
        desktop.play([&desktop] { return std::make_unique<WebGame>(desktop); });
        desktop.awaitNewGame();
    }
}
