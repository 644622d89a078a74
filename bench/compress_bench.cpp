// Packed-block codec against gzip -9 (zlib 9), lz4 -12 (LZ4HC 12) and
// xz -6 (liblzma preset 6) on one corpus of real files, packed as a single
// block the way a setup's data area would be. Prints sizes, ratios and
// throughput side by side, then the same per kind of file.
//
//   compress_bench [--budget-mb N] [--quick]
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#ifdef HAVE_LZ4
#include <lz4.h>
#include <lz4hc.h>
#endif
#ifdef HAVE_LZMA
#include <lzma.h>
#endif

#include "archive/unpack.h"
#include "bench/bench_corpus.h"
#include "builder/encoder.h"

namespace {

using Clock = std::chrono::steady_clock;

// One contender. decode is also given the unpacked size, because a raw LZ4 block does not record
// its own; codecs whose format does may ignore it. Both functions report failure by returning
// false.
struct Codec {
  const char* name;
  std::function<bool(const std::string&, std::string&)> encode;
  std::function<bool(const std::string&, std::size_t, std::string&)> decode;
};

// ok turns true only after a decode has reproduced the input, so a Result returned early from a
// failed encode or decode is printed as FAILED, even if packed and encodeSeconds are already set.
struct Result {
  std::size_t packed = 0;
  double encodeSeconds = 0;
  double decodeSeconds = 0;
  bool ok = false;
};

double seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// level is captured by value because the lambda outlives this call. The decoder leaves its size
// argument unnamed: the block's own header declares the unpacked size.
Codec ourCodec(const char* name, builder::PackLevel level) {
  return {name,
          [level](const std::string& in, std::string& out) { return builder::packBlock(in, level, out); },
          [](const std::string& in, std::size_t, std::string& out) {
            return unpackBlock(reinterpret_cast<const std::uint8_t*>(in.data()), in.size(), &out);
          }};
}

Codec zlibCodec() {
  return {"gzip -9 (zlib 9)",
          [](const std::string& in, std::string& out) {
            // len goes in as the capacity and comes back as the length written. compressBound is
            // the worst case for this input size, so compress2 cannot run out of room, and the
            // string is cut to the real length afterwards.
            uLongf len = compressBound(in.size());
            out.resize(len);
            if (compress2(reinterpret_cast<Bytef*>(&out[0]), &len,
                          reinterpret_cast<const Bytef*>(in.data()), in.size(), 9) != Z_OK)
              return false;
            out.resize(len);
            return true;
          },
          [](const std::string& in, std::size_t size, std::string& out) {
            out.resize(size);
            // A stream that unpacks to fewer bytes than expected still yields Z_OK, hence the
            // separate test of len against size.
            uLongf len = size;
            return uncompress(reinterpret_cast<Bytef*>(&out[0]), &len,
                              reinterpret_cast<const Bytef*>(in.data()), in.size()) == Z_OK &&
                   len == size;
          }};
}

#ifdef HAVE_LZ4
Codec lz4Codec() {
  return {"lz4 -12 (LZ4HC 12)",
          [](const std::string& in, std::string& out) {
            out.resize(LZ4_compressBound(static_cast<int>(in.size())));
            const int n = LZ4_compress_HC(in.data(), &out[0], static_cast<int>(in.size()),
                                          static_cast<int>(out.size()), 12);
            // LZ4_compress_HC returns 0 on failure, which leaves out empty and makes the codec
            // count as failed.
            out.resize(n > 0 ? n : 0);
            return n > 0;
          },
          [](const std::string& in, std::size_t size, std::string& out) {
            out.resize(size);
            // The return value is the number of bytes decoded, or negative for malformed input, so
            // one comparison with size catches both damage and a short result.
            return LZ4_decompress_safe(in.data(), &out[0], static_cast<int>(in.size()),
                                       static_cast<int>(size)) == static_cast<int>(size);
          }};
}
#endif

#ifdef HAVE_LZMA
Codec xzCodec() {
  return {"xz -6 (liblzma 6)",
          [](const std::string& in, std::string& out) {
            out.resize(lzma_stream_buffer_bound(in.size()));
            // The encoder writes at pos and advances it, so pos has to start at 0 and ends as the
            // packed length.
            std::size_t pos = 0;
            if (lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr,
                                        reinterpret_cast<const uint8_t*>(in.data()), in.size(),
                                        reinterpret_cast<uint8_t*>(&out[0]), &pos, out.size()) != LZMA_OK)
              return false;
            out.resize(pos);
            return true;
          },
          [](const std::string& in, std::size_t size, std::string& out) {
            out.resize(size);
            // The largest value lifts the decoder's memory limit, so a limit can't be what makes a
            // round fail.
            std::uint64_t limit = UINT64_MAX;
            std::size_t inPos = 0, outPos = 0;
            return lzma_stream_buffer_decode(&limit, 0, nullptr,
                                             reinterpret_cast<const uint8_t*>(in.data()), &inPos, in.size(),
                                             reinterpret_cast<uint8_t*>(&out[0]), &outPos, size) == LZMA_OK &&
                   outPos == size;
          }};
}
#endif

// Times one encode and then decodeRounds decodes of the same packed bytes. The fastest decode is
// kept, as the one least disturbed by other activity on the machine. The comparison with the input
// is made after the loop, outside the timed span, on the last round's output.
Result measure(const Codec& codec, const std::string& input, int decodeRounds) {
  Result r;
  std::string packed;
  auto t0 = Clock::now();
  if (!codec.encode(input, packed)) return r;
  auto t1 = Clock::now();
  r.encodeSeconds = seconds(t0, t1);
  r.packed = packed.size();
  std::string out;
  double best = 1e30;
  for (int i = 0; i < decodeRounds; ++i) {
    // Giving the memory back makes each round pay for its own allocation; with a kept buffer the
    // later rounds would be cheaper than the first.
    out.clear();
    out.shrink_to_fit();
    auto d0 = Clock::now();
    if (!codec.decode(packed, input.size(), out)) return r;
    best = std::min(best, seconds(d0, Clock::now()));
  }
  r.decodeSeconds = best;
  r.ok = out == input;
  return r;
}

double mb(std::size_t n) { return static_cast<double>(n) / (1024.0 * 1024.0); }

bool isText(const std::string& p) {
  static const char* kSkip[] = {".gz", ".bz2", ".xz", ".png", ".jpg", ".gif", ".pdf", ".zip", ".ico", ".svgz"};
  for (const char* s : kSkip) {
    const std::size_t n = std::strlen(s);
    // The length test must come first: for a path shorter than the suffix the unsigned subtraction
    // would wrap and compare would throw.
    if (p.size() >= n && p.compare(p.size() - n, n, s) == 0) return false;
  }
  return true;
}
// Searches the whole path instead of its end, so versioned names such as "libz.so.1" match too.
bool isSharedLibrary(const std::string& p) { return p.find(".so") != std::string::npos; }
bool isDll(const std::string& p) {
  return p.size() > 4 && (p.compare(p.size() - 4, 4, ".dll") == 0 || p.compare(p.size() - 4, 4, ".exe") == 0);
}

}  // namespace

// Collects the corpus, then measures the codecs on the whole of it and on each part that has
// bytes. A bad argument ends with 2; a codec that fails its round trip only shows up in the table
// and leaves the exit code at 0.
int main(int argc, char** argv) {
  std::size_t budgetMb = 8;
  bool quick = false;
  for (int i = 1; i < argc; ++i) {
    // The value is consumed here by ++i. As the last argument --budget-mb has no value, fails this
    // test and ends in the usage message.
    if (std::strcmp(argv[i], "--budget-mb") == 0 && i + 1 < argc) budgetMb = std::strtoul(argv[++i], nullptr, 10);
    else if (std::strcmp(argv[i], "--quick") == 0) quick = true;
    else {
      std::fprintf(stderr, "usage: compress_bench [--budget-mb N] [--quick]\n");
      return 2;
    }
  }
  const std::size_t budget = budgetMb << 20;
  // The budget applies per kind, not to the total: the default of 8 gives at most 4 MiB of texts
  // and 8 MiB each of libraries and DLLs, so 20 MiB plus the stub.
  const CorpusRule rules[] = {
      {"texts (/usr/share/doc)", {"/usr/share/doc"}, isText, budget / 2, 1 << 20},
      {"shared libraries", {"/usr/lib/x86_64-linux-gnu"}, isSharedLibrary, budget, 4 << 20},
      {"Wine DLLs", {"/usr/lib/i386-linux-gnu/wine/i386-windows", "/usr/lib/wine/i386-windows",
                     "/usr/lib/x86_64-linux-gnu/wine/i386-windows"}, isDll, budget, 4 << 20},
  };
  std::vector<CorpusPart> parts;
  for (const CorpusRule& r : rules) parts.push_back(collectCorpusPart(r));
  std::string stubPath;
  const std::string stub = findStub(&stubPath);
  if (!stub.empty()) {
    CorpusPart p;
    p.kind = "stub";
    p.files.push_back(stubPath);
    p.bytes = stub;
    parts.push_back(p);
    std::printf("stub: %s, %zu bytes (%.1f KiB of the 384 KiB budget)\n", stubPath.c_str(), stub.size(),
                stub.size() / 1024.0);
  } else {
    std::printf("stub: not found (set VORLUNE_STUB or build it)\n");
  }
  std::string whole;
  for (const CorpusPart& p : parts) {
    std::printf("corpus part %-24s %5zu files %9zu bytes\n", p.kind.c_str(), p.files.size(), p.bytes.size());
    whole += p.bytes;
  }
  std::printf("whole corpus as one block: %zu bytes (%.1f MiB)\n\n", whole.size(), mb(whole.size()));

  std::vector<Codec> codecs = {ourCodec("ours fast", builder::PackLevel::Fast),
                               ourCodec("ours default", builder::PackLevel::Default)};
  if (!quick) codecs.push_back(ourCodec("ours best", builder::PackLevel::Best));
  codecs.push_back(zlibCodec());
#ifdef HAVE_LZ4
  codecs.push_back(lz4Codec());
#endif
#ifdef HAVE_LZMA
  codecs.push_back(xzCodec());
#endif

  // Measures all codecs before printing, because the "vs" columns need the gzip result and that
  // codec comes after ours in the list. withSpeed only chooses between three decode rounds and
  // one; the speed columns are printed either way.
  auto table = [&](const std::string& input, bool withSpeed) {
    std::vector<Result> results;
    for (const Codec& c : codecs) results.push_back(measure(c, input, withSpeed ? 3 : 1));
    std::size_t gzipSize = 0;
    double inflateSpeed = 0;
    for (std::size_t i = 0; i < codecs.size(); ++i) {
      // Finds the reference row by the start of the name set in zlibCodec. If that name changed,
      // gzipSize and inflateSpeed would stay 0 and both "vs" columns would print 0.
      if (std::strncmp(codecs[i].name, "gzip", 4) == 0) {
        gzipSize = results[i].packed;
        inflateSpeed = mb(input.size()) / results[i].decodeSeconds;
      }
    }
    std::printf("%-20s %12s %7s %9s %11s %11s %10s\n", "codec", "packed", "ratio", "vs gzip", "enc MiB/s",
                "dec MiB/s", "vs inflate");
    for (std::size_t i = 0; i < codecs.size(); ++i) {
      const Result& r = results[i];
      if (!r.ok) {
        std::printf("%-20s FAILED (round trip)\n", codecs[i].name);
        continue;
      }
      // For example, 20 MiB decoded in 0.1 s is 200 MiB/s, and beside an inflate speed of 100
      // MiB/s the last column shows 2.00. For the two size columns smaller is better: "vs gzip"
      // below 1 means a smaller result than gzip's.
      const double dec = mb(input.size()) / r.decodeSeconds;
      std::printf("%-20s %12zu %7.4f %9.3f %11.1f %11.1f %10.2f\n", codecs[i].name, r.packed,
                  static_cast<double>(r.packed) / input.size(), gzipSize ? static_cast<double>(r.packed) / gzipSize : 0.0,
                  mb(input.size()) / r.encodeSeconds, dec, inflateSpeed > 0 ? dec / inflateSpeed : 0.0);
    }
    std::printf("\n");
  };

  std::printf("== whole corpus ==\n");
  table(whole, true);
  for (const CorpusPart& p : parts) {
    // A part is empty when its directories don't exist on this machine; its ratio would divide by
    // zero.
    if (p.bytes.empty()) continue;
    std::printf("== %s ==\n", p.kind.c_str());
    table(p.bytes, false);
  }
  return 0;
}
