#pragma once
// Parts of a zipped XML workbook streamed through expat: a part is inflated in chunks and each
// chunk parsed at once, so a sheet is never held whole. The archive limits of Workbook.h are
// checked against the directory before a part is opened and against the bytes while it is
// inflated. Failures are thrown as WorkbookError.

#include <expat.h>

#include <cstdint>
#include <string>
#include <vector>

struct zip;
struct zip_file;

namespace tesmar::input {

class ZipArchive {
 public:
  explicit ZipArchive(const std::string& path);
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  bool Has(const std::string& name) const;
  zip* handle() const { return archive_; }

 private:
  zip* archive_ = nullptr;
};

// Receives the parse. Names come as "namespace-uri|local-name" ("local-name" alone when the
// element has no namespace); attrs is expat's null-terminated name, value list.
class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void Start(const char* name, const char** attrs) = 0;
  virtual void End(const char* name) = 0;
  virtual void Text(const char* text, int length) = 0;
};

class XmlPart {
 public:
  XmlPart(const ZipArchive& archive, const std::string& name, XmlHandler& handler);
  ~XmlPart();
  XmlPart(const XmlPart&) = delete;
  XmlPart& operator=(const XmlPart&) = delete;

  // Parses the next chunk; false once the part has ended (or Stop was called).
  bool Feed();
  void FeedAll() {
    while (Feed()) {
    }
  }
  // From a handler: the rest of the part is not wanted. Fail: the part is malformed; reason,
  // when given, tells the user how (else the reader's usual format message is shown).
  void Stop();
  void Fail(std::string reason = {});

 private:
  XML_Parser parser_ = nullptr;
  zip_file* file_ = nullptr;
  std::uint64_t declared_ = 0, inflated_ = 0;
  std::vector<char> buffer_;
  bool ended_ = false, failed_ = false;
  std::string reason_;
};

// The local name of an expat name ("c" of "http://...main|c").
const char* LocalName(const char* name);
// The value of the attribute with this local name (and a namespace containing ns, when given),
// or nullptr.
const char* Attribute(const char** attrs, const char* local, const char* ns = nullptr);
// A whole non-negative decimal number, or -1.
std::int64_t ParseCount(const char* text);
// Parses a whole decimal number (no "nan" or "inf"); false otherwise.
bool ParseNumber(const std::string& text, double& value);

}  // namespace tesmar::input
