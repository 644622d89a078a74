#include "builder/build_progress.h"

#include <algorithm>
#include <cmath>

#include "builder/byte_units.h"

namespace builder {

namespace {

std::string duration(double seconds) {
  const long s = std::lround(seconds);
  char text[32];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return text;
}

}  // namespace

TerminalProgress::TerminalProgress(std::FILE* out, std::vector<std::uint64_t> fileSizes) : out_(out) {
  std::uint64_t at = 0;
  for (std::uint64_t size : fileSizes) ends_.push_back(at += size);
}

void TerminalProgress::step(const std::string& text) {
  packing_ = false;
  draw(text);
}

void TerminalProgress::packed(std::uint64_t done, std::uint64_t total) {
  const auto now = std::chrono::steady_clock::now();
  if (!packing_) {
    packing_ = true;
    started_ = now;
  } else if (done < total && now - lastDrawn_ < std::chrono::milliseconds(100)) {
    return;
  }
  const std::uint64_t bytes = ends_.empty() ? 0 : ends_.back();
  // The stream holds a little more than the files (record fields), so the
  // share of it packed stands for the same share of the files' bytes.
  const std::uint64_t bytesDone =
      total == 0 ? bytes : static_cast<std::uint64_t>(static_cast<double>(bytes) * done / total);
  const std::size_t filesDone =
      static_cast<std::size_t>(std::upper_bound(ends_.begin(), ends_.end(), bytesDone) - ends_.begin());
  const double seconds = std::chrono::duration<double>(now - started_).count();
  draw(packingLine(done >= total ? ends_.size() : filesDone, ends_.size(), bytesDone, bytes, seconds));
  lastDrawn_ = now;
}

std::string TerminalProgress::packingLine(std::size_t filesDone, std::size_t files, std::uint64_t bytesDone,
                                          std::uint64_t bytes, double seconds) {
  std::string line = "packing " + std::to_string(filesDone) + "/" + std::to_string(files) + " files, " +
                     readableBytes(bytesDone) + " of " + readableBytes(bytes);
  // A rate needs a moment of packing behind it to mean anything.
  if (seconds >= 0.5 && bytesDone > 0) {
    const double rate = bytesDone / seconds;
    line += ", " + readableBytes(static_cast<std::uint64_t>(rate)) + "/s";
    if (bytesDone < bytes) line += ", " + duration((bytes - bytesDone) / rate) + " left";
  }
  return line;
}

void TerminalProgress::draw(const std::string& line) {
  // Carriage return, the line, and "erase to the end of the line" for
  // whatever a longer line before left behind.
  std::fprintf(out_, "\rvorlune-build: %s\x1b[K", line.c_str());
  std::fflush(out_);
  shown_ = true;
}

void TerminalProgress::clear() {
  if (!shown_) return;
  std::fputs("\r\x1b[K", out_);
  std::fflush(out_);
  shown_ = false;
}

}  // namespace builder
