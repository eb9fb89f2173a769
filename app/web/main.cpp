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

// The page and its desktop live as long as the page: main returns, and the browser's events
// drive the game from then on. The end notice's button starts the next game.
int main() {
    ui::chooseLanguage(ui::web::JsPage::playerLanguages());
    static ui::web::JsPage page;
    static ui::web::WebDesktop desktop(page);
    desktop.start([] { return std::make_unique<WebGame>(desktop); });
}
