#include "zip/zipdir.h"

#include <algorithm>

#include "platform/little_endian.h"
#include "ziplib/names.h"

namespace {

// Serves the small sequential reads of the directory walk from one larger block, so a large
// directory costs a few big reads instead of two per member.
class BlockReader {
public:
    BlockReader(int64_t size, const ZipReadFunction& read) : size_(size), read_(read) {}
    // Exactly length bytes at offset, or false when they are not all inside the archive.
    bool Read(int64_t offset, int64_t length, std::string& out) {
        if (offset < 0 || length < 0 || offset > size_ || length > size_ - offset) return false;
        if (offset < blockStart_ || offset + length > blockStart_ + int64_t(block_.size())) {
            int64_t want = std::min<int64_t>(std::max<int64_t>(length, kBlock), size_ - offset);
            block_.clear();
            if (!read_(offset, want, block_) || int64_t(block_.size()) < length) {
                block_.clear();
                blockStart_ = 0;
                return false;
            }
            blockStart_ = offset;
        }
        out.assign(block_, size_t(offset - blockStart_), size_t(length));
        return true;
    }

private:
    static constexpr int64_t kBlock = 64 * 1024;
    int64_t size_;
    const ZipReadFunction& read_;
    std::string block_;
    int64_t blockStart_ = 0;
};

}  // namespace

Text ZipMemberLine(std::string_view name, uint32_t size) {
    // a control character in a hostile name would split the member list into extra lines, and
    // UTF-8 beyond ASCII is no code page 437: such a component is shown by its alias
    Text line = ShownMemberName(std::string(name)).substr(0, kZipNameShown);
    line.resize(kZipNameShown, ' ');
    line += ' ';
    line += std::to_string(size);
    line.resize(kZipMemberLineWidth, ' ');
    return line;
}

int64_t ZipMemberLineSize(const Text& line) {
    int64_t value = 0;
    for (size_t i = kZipNameShown + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
        value = value * 10 + (line[i] - '0');
    return value;
}

Text ZipMemberLineName(const Text& line) {
    Text name = line.substr(0, kZipNameShown);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

ZipDirectory ReadZipDirectory(int64_t archiveSize, const ZipReadFunction& read) {
    ZipDirectory dir;
    dir.lines.emplace_back();
    dir.names.emplace_back();
    if (archiveSize < kZipEndRecordSize) return dir;

    // The last signature in the window wins, so a comment holding the signature bytes hides
    // the real record; a match too close to the end to hold a whole record does not count.
    int64_t windowStart = std::max<int64_t>(0, archiveSize - kZipSearchWindow);
    std::string tail;
    if (!read(windowStart, archiveSize - windowStart, tail)) return dir;
    int64_t endRecord = -1;
    for (int64_t o = 0; o + kZipEndRecordSize <= int64_t(tail.size()); ++o)
        if (Le32(tail, size_t(o)) == kZipEndSignature) endRecord = o;
    if (endRecord < 0) return dir;
    dir.found = true;
    dir.claimed = int(Le16(tail, size_t(endRecord) + 10));
    int64_t next = Le32(tail, size_t(endRecord) + 16);

    BlockReader reader(archiveSize, read);
    std::string header, name;
    dir.lines.reserve(size_t(dir.claimed) + 1);
    dir.names.reserve(size_t(dir.claimed) + 1);
    for (int k = 1; k <= dir.claimed; ++k) {
        if (!reader.Read(next, kZipCentralHeaderSize, header)) break;
        if (Le32(header, 0) == kZipEndSignature) break;
        uint32_t size = Le32(header, 24);
        uint32_t n = Le16(header, 28), e = Le16(header, 30), c = Le16(header, 32);
        // the line needs the first 12 bytes only; the whole name is kept when it is there
        if (!reader.Read(next + kZipCentralHeaderSize, n, name) &&
            !reader.Read(next + kZipCentralHeaderSize, std::min<uint32_t>(n, kZipNameShown), name))
            break;
        dir.totalBytes += size;
        dir.lines.push_back(ZipMemberLine(name, size));
        dir.names.push_back(name);
        ++dir.count;
        next += kZipCentralHeaderSize + int64_t(n) + e + c;
    }
    return dir;
}

ZipDirectory ReadZipDirectoryFromBytes(std::string_view archive) {
    ZipReadFunction read = [archive](int64_t offset, int64_t length, std::string& out) {
        if (offset < 0 || length < 0 || uint64_t(offset) > archive.size()) return false;
        out.assign(archive.substr(size_t(offset), size_t(length)));
        return true;
    };
    return ZipDirectory(ReadZipDirectory(int64_t(archive.size()), read));
}
