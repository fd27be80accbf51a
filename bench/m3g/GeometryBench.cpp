#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "m3g/Image2D.h"
#include "m3g/VertexBuffer.h"

namespace {

using namespace m3g;

std::vector<unsigned char> noise(size_t size) {
    std::vector<unsigned char> bytes(size);
    std::uint32_t seed = 1;
    for (unsigned char& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(seed >> 24);
    }
    return bytes;
}

// The whole mip chain of a 1024 x 1024 RGBA image built at commit.
void BM_MipChainRGBA1024(benchmark::State& state) {
    const std::vector<unsigned char> pixels = noise(1024 * 1024 * 4);
    Image2D image(Image2D::RGBA, 1024, 1024);
    for (auto _ : state) {
        image.commit(pixels.data(), static_cast<int>(pixels.size()));
        benchmark::DoNotOptimize(image.getMipMapData(10));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pixels.size()));
}
BENCHMARK(BM_MipChainRGBA1024)->Unit(benchmark::kMillisecond);

// Baseline: every level averaged straight from the base pixels, as the filter is defined.
void BM_MipChainRGBA1024FromBase(benchmark::State& state) {
    const int size = 1024;
    const std::vector<unsigned char> pixels = noise(size * size * 4);
    std::vector<std::vector<unsigned char>> levels;
    for (int l = 0; l <= 10; ++l) levels.emplace_back(static_cast<size_t>((size >> l) * (size >> l) * 4));
    for (auto _ : state) {
        for (int l = 0; l <= 10; ++l) {
            const int w = size >> l;
            unsigned char* out = levels[static_cast<size_t>(l)].data();
            for (int y = 0; y < w; ++y) {
                for (int x = 0; x < w; ++x) {
                    unsigned sum[4] = {0, 0, 0, 0};
                    for (int row = y << l; row < (y + 1) << l; ++row) {
                        const unsigned char* p = &pixels[static_cast<size_t>((row * size + (x << l)) * 4)];
                        for (int col = 0; col < 1 << l; ++col, p += 4) {
                            for (int k = 0; k < 4; ++k) sum[k] += p[k];
                        }
                    }
                    for (int k = 0; k < 4; ++k) *out++ = static_cast<unsigned char>(sum[k] >> (2 * l));
                }
            }
        }
        benchmark::DoNotOptimize(levels[10].data());
    }
}
BENCHMARK(BM_MipChainRGBA1024FromBase)->Unit(benchmark::kMillisecond);

VertexArray* array(int vertices, int components, int type) {
    auto* result = new VertexArray(vertices, components, type);
    const std::vector<unsigned char> bytes =
        noise(static_cast<size_t>(vertices) * static_cast<size_t>(result->getVertexDataSize()));
    std::memcpy(result->getData(), bytes.data(), bytes.size());
    return result;
}

// Positions, normals, colours and two texture units of 10,000 vertices, duplicated and committed
// as a mesh commit does. Argument 0: the code-built layout (SHORT positions and coordinates, BYTE
// normals and colours; records of 24 bytes); 1: a float model (FLOAT positions and coordinates;
// records of 36 bytes).
void BM_CommitVertexBuffer10k(benchmark::State& state) {
    const int vertices = 10000;
    const int wide = static_cast<int>(state.range(0));
    const int positionType = wide ? VertexArray::FLOAT : VertexArray::SHORT;
    VertexBuffer source;
    source.setPositions(array(vertices, 3, positionType), 1.0f, nullptr);
    source.setNormals(array(vertices, 3, VertexArray::BYTE));
    source.setColors(array(vertices, 4, VertexArray::BYTE));
    source.setTexCoords(0, array(vertices, 2, positionType), 1.0f, nullptr);
    source.setTexCoords(1, array(vertices, 2, positionType), 1.0f, nullptr);
    for (auto _ : state) {
        Object3D* copy = source.duplicate();
        static_cast<VertexBuffer*>(copy)->commit();
        benchmark::DoNotOptimize(static_cast<VertexBuffer*>(copy)->getCommittedBlock()->bytes());
        delete copy;
    }
}
BENCHMARK(BM_CommitVertexBuffer10k)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Baseline: one allocation and a copy of the same number of bytes.
void BM_CopyBytesOfTenThousandRecords(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0)) * 10000;
    const std::vector<unsigned char> source = noise(bytes);
    for (auto _ : state) {
        std::vector<unsigned char> block(bytes);
        std::memcpy(block.data(), source.data(), bytes);
        benchmark::DoNotOptimize(block.data());
    }
}
BENCHMARK(BM_CopyBytesOfTenThousandRecords)->Arg(24)->Arg(36)->Unit(benchmark::kMicrosecond);

}  // namespace
