#pragma once

#include "page.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// A page without a browser: it keeps every element the program made, as the browser would
// show it, and sends the program the events the test gives it, so a test plays the part of the
// player and of the browser's clocks.
class RecordingPage final : public ui::web::Page {
public:
    struct Element {
        std::string kind;
        int window = 0;
        std::string name;
        ui::Text caption;
        ui::Text spoken;
        std::string back;
        std::string text;
        bool enabled = true;
        bool visible = true;
        int picture = 0;
        int left = 0;
        std::string color;
        bool isDefault = false;
        bool isCancel = false;
        ui::Text description;
        // Its place in each arrangement of its window, by shape.
        std::map<ui::Arrangement::Shape, ui::PixelRect> arranged;
    };
    struct ShownWindow {
        std::string name;
        ui::Window::Style style;
        ui::Text caption;
        ui::Text description;
        std::string background;
        std::vector<int> tabOrder;
        // Where Tab and Shift+Tab go from each control of tabOrder, as last sent.
        std::map<int, ui::web::TabStep> tabSteps;
        std::vector<int> menu;
        std::vector<ui::Arrangement::Shape> arrangements;
    };

    // Gives the next event; it may look at the page, as a player looks at the screen.
    std::function<ui::web::Event(RecordingPage &)> player;

    // The player's events, one after the other, while `going` holds.
    template<typename Going> void play(Going going) {
        while (going())
            m_listener(player(*this));
    }
    void send(const ui::web::Event &event) { m_listener(event); }

    // What the browser's scheme resolves each system colour to.
    std::map<ui::SystemColor, ui::Rgb> scheme{{ui::SystemColor::HighlightText, ui::white},
                                              {ui::SystemColor::ButtonFace, ui::slotGrey},
                                              {ui::SystemColor::ButtonText, ui::black},
                                              {ui::SystemColor::WindowText, ui::black}};

    std::map<int, Element> elements;
    std::map<int, ShownWindow> windows;
    std::map<int, std::string> menuNames;
    // The menu entries' places in each arrangement, by entry id and shape.
    std::map<int, std::map<ui::Arrangement::Shape, ui::PixelRect>> menuArranged;
    std::map<int, int> timers;
    int focused = 0;
    // Box ids in the order they were shown, with their texts; the one on the page now.
    std::vector<std::pair<int, ui::Text>> boxesShown;
    int boxOnPage = 0;
    // More than one box on the page at once never happens; this counts the times it did.
    int boxesAtOnce = 0;
    std::vector<ui::Text> announcements;
    std::set<int> pictures;
    int icon = 0;
    bool endNotice = false;
    int beeps = 0;
    // Windows brought to the front, by id.
    std::vector<int> raised;

    void listen(std::function<void(const ui::web::Event &)> listener) override {
        m_listener = std::move(listener);
    }
    ui::Rgb systemColor(ui::SystemColor color) override { return scheme.at(color); }
    void beep() override { ++beeps; }

    void openWindow(int window, const std::string &name, ui::Window::Style style, int,
                    int) override {
        windows[window] = {name, style, {}, {}, {}, {}, {}, {}, {}};
    }
    void setWindowCaption(int window, const ui::Text &caption) override {
        windows.at(window).caption = caption;
    }
    void describe(int element, const ui::Text &description) override {
        if (const auto window = windows.find(element); window != windows.end())
            window->second.description = description;
        else
            elements.at(element).description = description;
    }
    void setWindowBackground(int window, const std::string &css) override {
        windows.at(window).background = css;
    }
    void setWindowIcon(int, int picture) override { icon = picture; }
    void addMenuEntry(int window, int entry, const std::string &name, const ui::Text &) override {
        windows.at(window).menu.push_back(entry);
        menuNames[entry] = name;
    }
    void setTabSteps(int window, const std::vector<ui::web::TabStep> &steps) override {
        ShownWindow &shown = windows.at(window);
        shown.tabOrder.clear();
        shown.tabSteps.clear();
        for (const ui::web::TabStep &step : steps) {
            shown.tabOrder.push_back(step.control);
            shown.tabSteps[step.control] = step;
        }
    }
    void setWindowButtons(int, int defaultButton, int cancelButton) override {
        if (defaultButton)
            elements.at(defaultButton).isDefault = true;
        if (cancelButton)
            elements.at(cancelButton).isCancel = true;
    }
    void raiseWindow(int window, int first) override {
        raised.push_back(window);
        if (!windowHasFocus(window))
            focused = first;
    }
    void addArrangement(int window, const ui::Arrangement &arrangement) override {
        windows.at(window).arrangements.push_back(arrangement.shape);
    }
    void arrange(int element, ui::Arrangement::Shape shape,
                 const ui::ArrangedPlace &place) override {
        if (menuNames.count(element))
            menuArranged[element][shape] = place.rect;
        else
            elements.at(element).arranged[shape] = place.rect;
    }
    void closeWindow(int window) override {
        std::erase_if(elements, [window](const auto &e) { return e.second.window == window; });
        windows.erase(window);
    }

    void addLabel(int window, int label, const std::string &name,
                  const ui::web::LabelLook &) override {
        add(window, label, "label", name);
    }
    void setLabel(int label, const ui::Text &caption, const ui::Text &spoken,
                  const std::string &back, const std::string &text) override {
        Element &e = elements.at(label);
        e.caption = caption;
        e.spoken = spoken;
        e.back = back;
        e.text = text;
    }
    void addButton(int window, int button, const std::string &name, ui::PixelRect, ui::FontSize,
                   const ui::Text &caption) override {
        add(window, button, "button", name).caption = caption;
    }
    void setButtonEnabled(int button, bool enabled) override {
        elements.at(button).enabled = enabled;
    }
    void addPicture(int window, int box, const std::string &name, ui::PixelRect, bool,
                    const ui::Text &spoken) override {
        add(window, box, "picture", name).spoken = spoken;
    }
    void showPicture(int box, int picture, int left, bool visible) override {
        Element &e = elements.at(box);
        e.picture = picture;
        e.left = left;
        e.visible = visible;
    }
    void definePicture(int picture, const ui::Bitmap &) override { pictures.insert(picture); }
    void forgetPicture(int picture) override { pictures.erase(picture); }
    void addLine(int window, int line, const std::string &name, ui::PixelRect) override {
        add(window, line, "line", name);
    }
    void setLineColor(int line, const std::string &css) override { elements.at(line).color = css; }

    bool hasFocus(int control) override { return focused == control; }
    void focus(int control) override { focused = control; }

    void startTimer(int timer, int periodMs) override { timers[timer] = periodMs; }
    void stopTimer(int timer) override { timers.erase(timer); }

    void showBox(int box, const ui::Text &, const ui::Text &text) override {
        if (boxOnPage != 0)
            ++boxesAtOnce;
        boxOnPage = box;
        boxesShown.emplace_back(box, text);
    }
    void hideBox(int box) override {
        if (boxOnPage == box)
            boxOnPage = 0;
    }
    void announce(const ui::Text &text) override { announcements.push_back(text); }
    void showEndNotice(bool shown) override { endNotice = shown; }

    // The player presses OK: the page takes the box down itself and tells the program.
    ui::web::Event pressOk() {
        const int box = boxOnPage;
        boxOnPage = 0;
        return {ui::web::EventKind::BoxClosed, box};
    }

    // The id of the element made for a control name, of the window with this name; 0 if none.
    int idOf(const std::string &name, const std::string &window = "Form1") const {
        for (const auto &[id, e] : elements) {
            if (e.name == name && windows.count(e.window) && windows.at(e.window).name == window)
                return id;
        }
        return 0;
    }
    const Element &element(const std::string &name, const std::string &window = "Form1") const {
        return elements.at(idOf(name, window));
    }
    int windowId(const std::string &name) const {
        for (const auto &[id, w] : windows) {
            if (w.name == name)
                return id;
        }
        return 0;
    }
    int menuId(const std::string &name) const {
        for (const auto &[id, entry] : menuNames) {
            if (entry == name && elementsWindowOpen(id))
                return id;
        }
        return 0;
    }
    // The timer whose clock runs at this period, or 0.
    int timerWithPeriod(int periodMs) const {
        for (const auto &[id, period] : timers) {
            if (period == periodMs)
                return id;
        }
        return 0;
    }
    ui::web::Event click(const std::string &name, const std::string &window = "Form1") const {
        return {ui::web::EventKind::Click, idOf(name, window)};
    }
    ui::web::Event menu(const std::string &name) const {
        return {ui::web::EventKind::MenuClick, menuId(name)};
    }
    static ui::web::Event tick(int timer) { return {ui::web::EventKind::Tick, timer}; }

private:
    std::function<void(const ui::web::Event &)> m_listener;

    Element &add(int window, int id, const char *kind, const std::string &name) {
        Element &e = elements[id];
        e.kind = kind;
        e.window = window;
        e.name = name;
        return e;
    }
    bool windowHasFocus(int window) const {
        const auto found = elements.find(focused);
        return found != elements.end() && found->second.window == window;
    }
    bool elementsWindowOpen(int entry) const {
        for (const auto &[id, w] : windows) {
            for (int m : w.menu) {
                if (m == entry)
                    return true;
            }
        }
        return false;
    }
};
