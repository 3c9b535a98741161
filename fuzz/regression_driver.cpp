// Runs a libFuzzer target without libFuzzer: every seed file of a folder, then a fixed number of
// deterministic mutations of them, so the sanitizer build checks each parser on every test run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Defined by the fuzz target this driver is built with; run calls it once per input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void run(const std::string& input) {
    // Copy into an exactly sized buffer so ASan sees reads past the end.
    std::vector<uint8_t> buffer(input.begin(), input.end());
    // An empty input is passed as a null pointer with size 0.
    LLVMFuzzerTestOneInput(buffer.empty() ? nullptr : buffer.data(), buffer.size());
}

// Applies one to four random edits to a copy of s, drawing every choice from rng, and caps the
// result at 65536 bytes.
std::string mutate(std::string s, const std::vector<std::string>& seeds, std::mt19937& rng) {
    static const char kInteresting[] = "\t\n\r\",-.09!eENn#$\\\x01\x02\x03\xdc\xe9\xff";
    // pick(n) is uniform over 0..n-1 and answers 0 when n is 0, so no case draws from an empty
    // range.
    auto pick = [&](std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    int steps = 1 + static_cast<int>(pick(4));
    for (int i = 0; i < steps; ++i) {
        // Seven edits: flip one bit, overwrite one byte, insert one character of kInteresting,
        // erase some bytes, copy up to 32 bytes elsewhere, splice in a suffix of any seed, or
        // insert a run of 1 to 12 copies of one digit.
        switch (pick(7)) {
            case 0:
                if (!s.empty()) s[pick(s.size())] ^= static_cast<char>(1u << pick(8));
                break;
            case 1:
                if (!s.empty()) s[pick(s.size())] = static_cast<char>(pick(256));
                break;
            case 2:
                s.insert(s.begin() + static_cast<std::ptrdiff_t>(pick(s.size() + 1)),
                         kInteresting[pick(sizeof kInteresting - 1)]);
                break;
            case 3:
                if (!s.empty()) {
                    std::size_t at = pick(s.size());
                    // Erases 1 to min(16, bytes from at to the end): with 5 bytes left, at most 5
                    // go.
                    s.erase(at, 1 + pick(std::min<std::size_t>(16, s.size() - at)));
                }
                break;
            case 4:
                if (!s.empty()) {
                    std::size_t at = pick(s.size());
                    s.insert(pick(s.size() + 1), s.substr(at, 1 + pick(32)));
                }
                break;
            case 5: {
                const std::string& other = seeds[pick(seeds.size())];
                if (!other.empty()) s.insert(pick(s.size() + 1), other.substr(pick(other.size())));
                break;
            }
            default:
                s.insert(pick(s.size() + 1),
                         std::string(1 + pick(12), static_cast<char>('0' + pick(10))));
                break;
        }
    }
    if (s.size() > 65536) s.resize(65536);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SEED_FOLDER [MUTATIONS]\n", argv[0]);
        return 2;
    }
    std::vector<std::string> seeds;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1], ec)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (ec || seeds.empty()) {
        std::fprintf(stderr, "%s: no seed inputs\n", argv[1]);
        return 1;
    }
    // Text that strtol cannot read gives 0 mutations; without the argument, 3000 run.
    const long mutations = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 3000;
    for (const auto& s : seeds) run(s);
    // A fixed seed repeats the mutations from run to run, given the same seeds in the same order;
    // directory_iterator's order decides which seed each mutation starts from.
    std::mt19937 rng(20261209u);
    for (long i = 0; i < mutations; ++i)
        run(mutate(seeds[i % static_cast<long>(seeds.size())], seeds, rng));
    std::printf("%zu seeds and %ld mutations ran without a fault\n", seeds.size(), mutations);
    return 0;
}
