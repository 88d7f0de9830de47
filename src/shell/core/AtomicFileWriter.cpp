#include "shell/core/AtomicFileWriter.h"

#include "engine/core/Errors.h"
#include "engine/storage/FileSink.h"

namespace shell {

void AtomicFileWriter::WriteAllBytes(const std::string& path, std::string_view bytes) {
  WriteAllBytes(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void AtomicFileWriter::WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
  // The sink creates missing folders, truncates a leftover temporary file, and removes its
  // temporary file on any failure.
  engine::FileSink sink;
  engine::FileSink::Options options;
  options.temporarySuffix = TemporarySuffix;
  if (!sink.open(path, options) || !sink.write(bytes) || !sink.commit()) throw engine::IOError(sink.error());
}

}  // namespace shell
