// What the image benchmarks share: a photo-like test picture, the module's memory streams and
// packed DIBs, the best time of every case, the Pillow peer run in a child process, and the
// table of ratios printed at the end of a run.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/memory_stream.h"
#include "foundation/stream_holder.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi_types.h"
#include "platform/win32/global_memory.h"

namespace qx_bench {

constexpr int32_t kPhotoWidth = 4000;
constexpr int32_t kPhotoHeight = 3000;

inline size_t nStride(int32_t width, int bytesPerPixel) {
    return (static_cast<size_t>(width) * bytesPerPixel + 3) & ~size_t{3};
}

// Bottom-up B, G, R rows padded to 4 bytes: broad smooth gradients, as the sky and walls of a
// photo, with sensor-like noise on every sample, so that PNG filters and zlib see what they see
// in a photo rather than flat runs.
inline std::vector<uint8_t> PhotoPixels(int32_t width, int32_t height) {
    const size_t stride = nStride(width, 3);
    std::vector<uint8_t> pixels(stride * height);
    uint32_t state = 0x9E3779B9u;
    auto noise = [&state]() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<int>(state % 17) - 8;
    };
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = pixels.data() + stride * (height - 1 - y);
        const double v = static_cast<double>(y) / height;
        for (int32_t x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width;
            const double shade = 0.6 + 0.4 * std::cos(3.0 * (u - 0.5) * (v - 0.4));
            const double channel[3] = {
                (90 + 120 * v) * shade,                                // blue
                (70 + 80 * std::sin(2.5 * u + 1.3 * v)) * shade + 40,  // green
                (60 + 150 * u * (1 - v)) * shade + 20,                 // red
            };
            for (int c = 0; c < 3; ++c) {
                const int value = static_cast<int>(channel[c]) + noise();
                row[x * 3 + c] = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
            }
        }
    }
    return pixels;
}

// A packed DIB (BITMAPINFOHEADER and rows) in a movable global block, freed at scope end.
class CGlobalPackedDib {
public:
    CGlobalPackedDib(const std::vector<uint8_t>& rows, int32_t width, int32_t height,
                     uint16_t bitCount) {
        BITMAPINFOHEADER header{};
        header.biSize = sizeof(BITMAPINFOHEADER);
        header.biWidth = width;
        header.biHeight = height;
        header.biPlanes = 1;
        header.biBitCount = bitCount;
        header.biCompression = BI_RGB;
        header.biSizeImage = static_cast<DWORD>(rows.size());
        m_hBlock = GlobalAlloc(GMEM_MOVEABLE, sizeof(header) + rows.size());
        if (auto* data = static_cast<uint8_t*>(GlobalLock(m_hBlock))) {
            std::memcpy(data, &header, sizeof(header));
            std::memcpy(data + sizeof(header), rows.data(), rows.size());
            GlobalUnlock(m_hBlock);
        }
    }
    ~CGlobalPackedDib() {
        if (m_hBlock != nullptr) GlobalFree(m_hBlock);
    }
    CGlobalPackedDib(const CGlobalPackedDib&) = delete;
    CGlobalPackedDib& operator=(const CGlobalPackedDib&) = delete;

    HGLOBAL hGet() const { return m_hBlock; }

private:
    HGLOBAL m_hBlock = nullptr;
};

// A read-only memory stream over bytes the caller keeps alive.
class CReadStream {
public:
    explicit CReadStream(const std::vector<uint8_t>& bytes) {
        CXMemoryStream* stream = pNewStream<CXMemoryStream>();
        stream->bAttach(const_cast<uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
        stream->bOpen(u"bench", GENERIC_READ, 0, OPEN_EXISTING, 0, nullptr);
        m_holder.Attach(stream);
    }
    CStreamHolder* pGet() { return &m_holder; }

private:
    CStreamHolder m_holder;
};

// A growing memory stream written by the module's writers.
class CWriteStream {
public:
    CWriteStream() {
        m_pStream = pNewStream<CXMemoryStream>();
        m_pStream->bOpen(u"bench", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr);
        m_holder.Attach(m_pStream);
    }
    CStreamHolder* pGet() { return &m_holder; }
    std::vector<uint8_t> Bytes() const {
        const uint8_t* data = m_pStream->pGetData();
        return data ? std::vector<uint8_t>(data, data + m_pStream->nGetSize())
                    : std::vector<uint8_t>();
    }

private:
    CXMemoryStream* m_pStream = nullptr;  // held by the holder
    CStreamHolder m_holder;
};

// The best of `repetitions` runs of a peer's shell command in seconds (process start included);
// -1 when the command fails or is not installed.
inline double dBestCommandSeconds(const std::string& command, int repetitions) {
    double best = -1.0;
    for (int i = 0; i < repetitions; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
        if (best < 0 || took.count() < best) best = took.count();
    }
    return best;
}

// The console report, keeping the best (lowest) seconds per run of every case.
// A benchmark timed as `repetitions` single runs in milliseconds, each run reported, so that
// CBestTimes sees every one.
inline void RegisterRuns(const char* name, void (*body)(benchmark::State&), int repetitions) {
    benchmark::RegisterBenchmark(name, body)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(false);
}

class CBestTimes : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred)
                continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            auto [at, added] = m_best.emplace(run.run_name.function_name, seconds);
            if (!added && seconds < at->second) at->second = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    const std::map<std::string, double>& Best() const { return m_best; }
    // The best time of `name` in seconds; -1 when it never ran.
    double At(const std::string& name) const {
        auto found = m_best.find(name);
        return found == m_best.end() ? -1.0 : found->second;
    }

private:
    std::map<std::string, double> m_best;
};

// A scratch folder removed at scope end.
class CScratchFolder {
public:
    CScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qxbenchXXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    }
    ~CScratchFolder() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string Write(const char* name, const std::vector<uint8_t>& bytes) const {
        const auto file = m_path / name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return file.string();
    }

private:
    std::filesystem::path m_path;
};

// Runs the Pillow peer (QX_PEER_PYTHON on QX_PEER_SCRIPT) and reads its "<case> <seconds>"
// lines; empty when the peer cannot run, which the table then shows.
inline std::map<std::string, double> RunPeer(const std::vector<std::string>& args) {
    std::string command = std::string("'") + QX_PEER_PYTHON + "' '" + QX_PEER_SCRIPT + "'";
    for (const auto& arg : args)
        command += " '" + arg + "'";
    std::map<std::string, double> times;
    struct Closer {
        void operator()(FILE* f) const { pclose(f); }
    };
    std::unique_ptr<FILE, Closer> pipe(popen(command.c_str(), "r"));
    if (pipe == nullptr) return times;
    char line[256];
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
        std::istringstream fields(line);
        std::string name;
        double seconds = 0;
        if (fields >> name >> seconds) times[name] = seconds;
    }
    return times;
}

struct STComparison {
    std::string label;
    std::string module;  // benchmark name of the module's case
    std::string libpng;  // benchmark name of the plain-library case (libpng, libjpeg), or empty
    std::string peer;    // case name of the peer, or empty
};

inline void PrintRatios(const std::map<std::string, double>& ours,
                        const std::map<std::string, double>& peer,
                        const std::vector<STComparison>& rows, const char* library = "libpng") {
    auto at = [](const std::map<std::string, double>& times, const std::string& name) {
        auto found = times.find(name);
        return found == times.end() ? -1.0 : found->second;
    };
    auto ms = [](double seconds) {
        char text[32];
        if (seconds < 0) return std::string("-");
        std::snprintf(text, sizeof text, "%.1f", seconds * 1e3);
        return std::string(text);
    };
    auto ratio = [](double a, double b) {
        char text[32];
        if (a < 0 || b <= 0) return std::string("-");
        std::snprintf(text, sizeof text, "%.2f", a / b);
        return std::string(text);
    };
    const std::string versus = std::string("module/") + library;
    std::printf("\n%-22s %10s %10s %10s %14s %12s\n", "best of runs (ms)", "module", library,
                "Pillow", versus.c_str(), "module/peer");
    for (const auto& row : rows) {
        const double m = at(ours, row.module);
        const double l = row.libpng.empty() ? -1.0 : at(ours, row.libpng);
        const double p = row.peer.empty() ? -1.0 : at(peer, row.peer);
        std::printf("%-22s %10s %10s %10s %14s %12s\n", row.label.c_str(), ms(m).c_str(),
                    ms(l).c_str(), ms(p).c_str(), ratio(m, l).c_str(), ratio(m, p).c_str());
    }
    if (peer.empty()) std::printf("(the Pillow peer did not run: install python3-pil)\n");
}

}  // namespace qx_bench
