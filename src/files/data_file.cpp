// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/data_file.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "core/read_file.h"
#include "core/real6.h"
#include "files/output_file.h"

namespace velmor {

namespace {

// Writes a 16-bit little-endian word and returns the position after it.
std::uint8_t* putInt16(std::uint8_t* out, std::int16_t value) {
    // The value goes through the unsigned type so that the shift brings in zeros for negative
    // numbers too. 630 is 0x0276 and is stored as 76 02.
    const auto u = static_cast<std::uint16_t>(value);
    out[0] = std::uint8_t(u & 0xff);
    out[1] = std::uint8_t(u >> 8);
    return out + 2;
}

std::uint8_t* putReal6(std::uint8_t* out, double value) {
    // The six bytes of each Real6 are what makes a sample object 2 + 6 + 6 = 14 bytes long.
    const auto bytes = Real6::fromDouble(value).bytes();
    std::memcpy(out, bytes.data(), bytes.size());
    return out + bytes.size();
}

std::int16_t int16At(std::span<const std::uint8_t> bytes, std::size_t at) {
    // The bytes are joined as an int and then narrowed, so words from 0x8000 up come out negative.
    // The caller must have checked that at + 1 lies inside the span.
    return static_cast<std::int16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Eight bytes as a little-endian word.
std::uint64_t littleEndianWord(const std::uint8_t* p) {
    std::uint64_t w = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&w, p, sizeof w);
    } else {
        for (int i = 7; i >= 0; --i) w = (w << 8) | p[i];
    }
    return w;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define VELMOR_DECODE_AVX2 1
// Decodes whole blocks of samples from `p` (`size` bytes on) into `out`,
// at most `samples` of them, and returns how many: up to the first block
// that holds an object of another type (the caller judges that one, and
// everything else, object by object). Two samples at a time in AVX2 lanes
// (the time and the current of one sample, then of the next), each built
// from a 16-byte load, the same bits as Real6::fromWord. A block is written
// before its types are known, into slots that are only counted once they are.
__attribute__((target("avx2"))) std::size_t decodeSampleBlocksAvx2(const std::uint8_t* p,
                                                                   std::size_t size,
                                                                   std::size_t samples,
                                                                   DataPoint* out) {
    constexpr std::size_t kBlock = 16;
    // The 16-byte load reads two bytes past the sample: they must be there.
    const std::size_t loadable = size >= 16 ? (size - 16) / kDataPointObjectSize + 1 : 0;
    const std::size_t blocks = std::min(samples, loadable) / kBlock;
    const __m256i low8 = _mm256_set1_epi64x(0xff);
    const __m256i fraction39 = _mm256_set1_epi64x((std::int64_t{1} << 39) - 1);
    const __m256i bias = _mm256_set1_epi64x(1023 - 129);
    const __m256i one = _mm256_set1_epi64x(1);
    const __m256i zero = _mm256_setzero_si256();
    std::size_t n = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
        unsigned mismatch = 0;
        for (std::size_t k = 0; k < kBlock; k += 2, n += 2, p += 2 * kDataPointObjectSize) {
            std::uint16_t type0 = 0, type1 = 0;
            std::memcpy(&type0, p, 2);
            std::memcpy(&type1, p + kDataPointObjectSize, 2);
            mismatch |= unsigned(type0 ^ std::uint16_t(kDataPointType)) |
                        unsigned(type1 ^ std::uint16_t(kDataPointType));
            const __m256i v = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + kDataPointObjectSize)), 1);
            // Each time shifted down past its type (dwords 0, 1 and 4, 5).
            const __m256i w = _mm256_blend_epi32(v, _mm256_srli_epi64(v, 16), 0x33);
            const __m256i exponent = _mm256_and_si256(w, low8);
            const __m256i fraction = _mm256_and_si256(_mm256_srli_epi64(w, 8), fraction39);
            const __m256i sign =
                _mm256_slli_epi64(_mm256_and_si256(_mm256_srli_epi64(w, 47), one), 63);
            const __m256i bits = _mm256_or_si256(
                _mm256_or_si256(sign, _mm256_slli_epi64(_mm256_add_epi64(exponent, bias), 52)),
                _mm256_slli_epi64(fraction, 13));
            const __m256i isZero = _mm256_cmpeq_epi64(exponent, zero);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(&out[n]),
                                _mm256_andnot_si256(isZero, bits));
        }
        if (mismatch != 0) return n - kBlock;
    }
    return n;
}
#endif

// The blocks the processor can decode at once (none without AVX2: then
// every sample goes the way of the rest).
std::size_t decodeSampleBlocks(const std::uint8_t* p, std::size_t size, std::size_t samples,
                               DataPoint* out) {
#if defined(VELMOR_DECODE_AVX2)
    static const bool avx2 = [] {
        __builtin_cpu_init();  // also when the first file is read before main()
        return __builtin_cpu_supports("avx2") != 0;
    }();
    if (avx2) return decodeSampleBlocksAvx2(p, size, samples, out);
#endif
    (void)p;
    (void)size;
    (void)samples;
    (void)out;
    return 0;
}

std::string objectName(int index, int count) {
    return "object " + std::to_string(index + 1) + " of " + std::to_string(count);
}

}  // namespace

std::vector<std::uint8_t> encodeDataFile(const PointCollection& points,
                                         const MethodParams& params) {
    // The buffer gets its final size here and the put functions check no bounds. Any change to
    // what is written below must be matched in dataFileSize(), or the writes run past the end.
    std::vector<std::uint8_t> out(dataFileSize(points.size()));
    std::uint8_t* at = out.data();
    at = putInt16(at, kCollectionType);
    // Count includes the parameter object, hence the extra one. The full 16300 samples give 16301,
    // which fits the signed word.
    at = putInt16(at, static_cast<std::int16_t>(points.size() + 1));
    at = putInt16(at, static_cast<std::int16_t>(kPointCapacity));
    at = putInt16(at, 0);
    for (const DataPoint& p : points) {
        at = putInt16(at, kDataPointType);
        at = putReal6(at, p.time);
        at = putReal6(at, p.current);
    }
    // This word and the kSize bytes after it fill the buffer exactly to its end.
    at = putInt16(at, kMethodRecordType);
    std::memcpy(at, params.data(), MethodParams::kSize);
    return out;
}

std::variant<DataFileContents, std::string> decodeDataFile(std::span<const std::uint8_t> bytes) {
    DataFileContents contents;
    if (auto reason = decodeDataFileInto(bytes, contents)) return std::move(*reason);
    return contents;
}

std::optional<std::string> decodeDataFileInto(std::span<const std::uint8_t> bytes,
                                              DataFileContents& contents) {
    if (bytes.empty()) return std::string("not a measuring-data file: the file is empty");
    if (bytes.size() < 2) return std::string("the file ends early, in its first word");
    const std::int16_t type = int16At(bytes, 0);
    if (type != kCollectionType)
        return "not a measuring-data file: it begins with " + std::to_string(type) +
               " where a measuring-data file has 50";
    if (bytes.size() < kDataFileHeaderSize)
        return std::string("the file ends early, inside its header");

    contents.points.clear();
    contents.method = MethodRecord{};
    contents.count = int16At(bytes, 2);
    contents.limit = int16At(bytes, 4);
    contents.delta = int16At(bytes, 6);
    const int count = contents.count;
    if (count < 1 || count > kMaxObjectCount)
        return "the file says it holds " + std::to_string(count) +
               " objects; a measuring-data file holds 1 to 16301";

    std::size_t at = kDataFileHeaderSize;
    // The run of whole samples before the last object goes straight into the
    // store's slots; whatever breaks the run is judged object by object below.
    // Each sample is written field by field in place: a DataPoint built
    // aside and copied in costs a stalled 16-byte load per sample.
    const std::uint8_t* const data = bytes.data();
    const std::span<DataPoint> slots = contents.points.spareSlots();
    const std::size_t wholeSamples = std::min(
        {std::size_t(count - 1), (bytes.size() - at) / kDataPointObjectSize, slots.size()});
    DataPoint* const out = slots.data();
    std::size_t n = decodeSampleBlocks(data + at, bytes.size() - at, wholeSamples, out);
    for (const std::uint8_t* p = data + at + n * kDataPointObjectSize; n < wholeSamples;
         ++n, p += kDataPointObjectSize) {
        // Two words inside the 14 bytes: type and time, then the current
        // in the upper six bytes of the second.
        const std::uint64_t head = littleEndianWord(p);
        if (std::uint16_t(head) != std::uint16_t(kDataPointType)) break;
        out[n].time = Real6::fromWord(head >> 16);
        out[n].current = Real6::fromWord(littleEndianWord(p + 6) >> 16);
    }
    contents.points.appendWritten(n);
    at += n * kDataPointObjectSize;
    int i = int(n);
    for (; i < count; ++i) {
        const bool last = i == count - 1;
        if (bytes.size() - at < 2)
            return "the file ends early: " + objectName(i, count) + " is missing";
        const std::int16_t objectType = int16At(bytes, at);
        if (objectType == kDataPointType) {
            if (last)
                return "the last object is a sample; a measuring-data file ends with its "
                       "parameters";
            if (bytes.size() - at < kDataPointObjectSize)
                return "the file ends early, inside " + objectName(i, count);
            contents.points.append({Real6::decode(&bytes[at + 2]), Real6::decode(&bytes[at + 8])});
            at += kDataPointObjectSize;
        } else if (objectType == kMethodRecordType) {
            if (!last)
                return objectName(i, count) +
                       " holds parameters; only the last object of a measuring-data file may";
            if (bytes.size() - at < kMethodObjectSize)
                return "the file ends early, inside its parameters (" + objectName(i, count) + ")";
            contents.method.params.assign(&bytes[at + 2]);
            at += kMethodObjectSize;
        } else if (objectType == 0) {
            return objectName(i, count) + " is absent (type 0): the file is damaged";
        } else {
            return objectName(i, count) + " has the unknown type " + std::to_string(objectType);
        }
    }
    contents.trailingBytes = bytes.size() - at;
    return std::nullopt;
}

std::variant<DataFileContents, FileError> readDataFile(const std::string& path) {
    DataFileReader reader;
    DataFileContents contents;
    if (auto err = reader.read(path, contents)) return std::move(*err);
    return contents;
}

std::optional<FileError> DataFileReader::read(const std::string& path, DataFileContents& contents) {
    // Enough for the largest file a run can give, and one byte more so the
    // decoder still sees that something follows.
    bool more = false;
    auto read = readOrdinaryFileInto(path, kMaxDataFileSize + 1, buffer_, more);
    if (auto* err = std::get_if<FileError>(&read)) return std::move(*err);
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(buffer_.data()),
                          std::get<std::size_t>(read));
    if (auto reason = decodeDataFileInto(bytes, contents)) return FileError{path, *reason};
    return std::nullopt;
}

std::optional<SaveError> writeDataFile(const std::string& path, const PointCollection& points,
                                       const MethodParams& params) {
    // This has to come before encoding, which narrows the count to 16 bits without a check. A
    // larger count would also be refused by decodeDataFile().
    if (points.size() > kPointLimit)
        return SaveError{
            SaveError::Kind::kTooManyPoints,
            FileError{path, "the measurement holds " + std::to_string(points.size()) +
                                " samples; a measuring-data file holds at most 16300"}};
    const auto bytes = encodeDataFile(points, params);
    return writeOutputFile(path, bytes, kDataFileMinFreeSpace);
}

}  // namespace velmor
