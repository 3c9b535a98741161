// The text layer runs for every grid cell: number parsing and decimal rounding must stay cheap.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "foundation/qo_string.h"

namespace {

// A thousand texts made once, on the first call and so outside every timed loop, from i × 0.731,
// i.e. values from 0 to about 730.27 (999 × 0.731), formatted by realToText.
const std::vector<std::string>& sampleResults() {
    static const std::vector<std::string> results = [] {
        std::vector<std::string> r;
        for (int i = 0; i < 1000; ++i) r.push_back(qo::realToText(i * 0.731));
        return r;
    }();
    return results;
}

void BM_RealValue(benchmark::State& state) {
    const auto& results = sampleResults();
    for (auto _ : state) {
        double sum = 0;
        for (const auto& r : results) sum += qo::realValue(r);
        benchmark::DoNotOptimize(sum);
    }
    // The item count lets the report give a rate per parsed text as well as the time per batch of
    // 1,000.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(results.size()));
}
BENCHMARK(BM_RealValue);

void BM_RoundDecimals(benchmark::State& state) {
    const auto& results = sampleResults();
    for (auto _ : state) {
        // Each text is rounded to one decimal; DoNotOptimize keeps each result so the call is not
        // removed.
        for (const auto& r : results) benchmark::DoNotOptimize(qo::roundDecimals(r, 1));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(results.size()));
}
BENCHMARK(BM_RoundDecimals);

}  // namespace
