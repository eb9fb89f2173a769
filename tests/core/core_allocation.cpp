#include "form_driver.h"
#include "main_window.h"
#include "recording_desktop.h"
#include "rules/random_source.h"

#include <doctest.h>

#include <cstdlib>
#include <new>

namespace {

// Every allocation the program makes through operator new.
long allocations = 0;

void *allocate(std::size_t size) {
    ++allocations;
    if (void *memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

} // namespace

void *operator new(std::size_t size) {
    return allocate(size);
}
void *operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void *memory) noexcept {
    std::free(memory);
}
void operator delete[](void *memory) noexcept {
    std::free(memory);
}
void operator delete(void *memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void *memory, std::size_t) noexcept {
    std::free(memory);
}

// A race is some 790 running steps, each reading the odds and the finishing slots back from
// the board, and a gallop tick every 200 ms: none of them may take memory, in any race of a
// game. Only the step that settles a race, with its messages, does.
TEST_CASE("runningAndGallopTicksAllocateNothing") {
    RecordingDesktop desktop;
    rules::Mt19937Source random(1);
    MainWindow form(desktop, random);
    long ticks = 0;
    long allocatingTicks = 0;
    for (int race = 1; race <= 8; ++race) {
        form.horse(race % 6 + 1).stakeButton->click();
        form.startButton->click();
        REQUIRE(tickIfEnabled(form.gateTimer));
        while (form.runTimer->enabled()) {
            const long before = allocations;
            form.runTimer->tick();
            if (!form.runTimer->enabled())
                break;
            if (++ticks % 20 == 0)
                form.gallopTimer->tick();
            allocatingTicks += allocations != before;
        }
        desktop.answerAll();
        if (race < 8) {
            CHECK(form.nextRaceButton->enabled());
            form.nextRaceButton->click();
        }
    }
    CHECK(desktop.endRequests == 1);
    CHECK(ticks > 8 * 600);
    CHECK(allocatingTicks == 0);
}
