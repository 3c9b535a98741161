// The largest class list: 1,023 items sorted by name and by a natural-order text, and the
// text line written and read back, as opening and saving a markbook do for every student.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "model/item.h"
#include "model/item_descriptor.h"
#include "model/item_list.h"

namespace {

// A student descriptor of five named fields followed by 200 unnamed result slots, each with flags
// 0x100F and an empty default. The flag values and the trailing 3 and 1 are passed as they stand.
std::unique_ptr<qo::JItemDescriptor> makeDescriptor() {
    std::vector<std::string> names{"Key", "Name", "Family", "Given", "Code"};
    std::vector<uint32_t> flags{0x1C200A, 0x19103F, 0x2101F, 0x2101F, 0x101F};
    std::vector<std::string> defaults{"0", "Student New", "Student", "New", ""};
    for (int k = 0; k < 200; ++k) {  // one result slot per task
        names.emplace_back();
        flags.push_back(0x100F);
        defaults.emplace_back();
    }
    return std::make_unique<qo::JItemDescriptor>("student", names, flags, defaults, 3, 1);
}

// Builds 1,023 items from a fixed seed, so every fixture holds the same values. Keys run 1 to
// 1,023, fields 2 to 4 and 5 to 204 are set, and field 1 is not set here.
struct Fixture {
    std::unique_ptr<qo::JItemDescriptor> descriptor = makeDescriptor();
    qo::JItemList list{1023, *descriptor};
    Fixture() {
        uint32_t seed = 12345;
        for (int i = 0; i < 1023; ++i) {
            auto item = std::make_unique<qo::JItem>(*descriptor);
            seed = seed * 1103515245u + 12345u;
            item->setInt(0, i + 1);
            item->set(2, "Family" + std::to_string(seed % 5000));
            item->set(3, "given" + std::to_string(seed % 97));
            item->set(4, "Code " + std::to_string(seed % 300));
            // Slot k uses the student's one seed shifted by k % 16, so the 200 results from 0 to
            // 99 vary across slots without drawing a new number each.
            for (int k = 0; k < 200; ++k)
                item->set(5 + k, std::to_string((seed >> (k % 16)) % 100));
            list.push(std::move(item));
        }
    }
};

void BM_SortByName(benchmark::State& state) {
    Fixture f;
    // The clone keeps the unsorted order. restoreFrom puts it back at the start of every
    // iteration, inside the timing, so each sort starts from the same order.
    auto original = f.list.clone();
    for (auto _ : state) {
        f.list.restoreFrom(*original);
        f.list.sort(1);
    }
}
BENCHMARK(BM_SortByName)->Unit(benchmark::kMicrosecond);

void BM_SortByValue(benchmark::State& state) {
    Fixture f;
    auto original = f.list.clone();
    for (auto _ : state) {
        f.list.restoreFrom(*original);
        f.list.sortByValue(4);
    }
}
BENCHMARK(BM_SortByValue)->Unit(benchmark::kMicrosecond);

// Each item is written to its text line and read back into one scratch item. Items processed are
// iterations × 1,023, so the report gives a rate per student line.
void BM_TextLineRoundTrip(benchmark::State& state) {
    Fixture f;
    qo::JItem scratch(*f.descriptor);
    for (auto _ : state) {
        for (const qo::JItem* item : f.list)
            benchmark::DoNotOptimize(scratch.readText(item->toString()));
    }
    state.SetItemsProcessed(state.iterations() * f.list.count());
}
BENCHMARK(BM_TextLineRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace
