#include "helpers/files/PathNames.h"

#include "helpers/text/Utf8.h"

#include <sys/stat.h>
#include <wx/strconv.h>

namespace {

// The toolkit's UTF-8 conversion with bytes that are not UTF-8 carried as
// private-use characters; it decodes a valid sequence of that range byte
// by byte as well, so the round trip is exact.
wxMBConv& Conversion()
{
    static wxMBConvUTF8 conversion(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    return conversion;
}

} // namespace

std::string PathBytes(const wxString& path)
{
    if (path.empty())
        return std::string();
    const wxCharBuffer bytes = path.mb_str(Conversion());
    if (bytes.data() && bytes.length() > 0)
        return std::string(bytes.data(), bytes.length());
    // Only a character with no UTF-8 form (a lone surrogate) gets here: no
    // file on disk has such a name, so the call names none.
    return std::string();
}

wxString PathFromBytes(const std::string& bytes)
{
    return wxString(bytes.data(), Conversion(), bytes.size());
}

bool HasRawNameBytes(const wxString& path)
{
    return !IsValidUtf8(PathBytes(path));
}

wxString PathLabel(const wxString& path)
{
    // Read from the bytes, so a valid name carried byte by byte (its
    // character lies where carried bytes do) shows as itself.
    const std::string bytes = PathBytes(path);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    wxString label;
    for (size_t at = 0; at < bytes.size();) {
        const size_t length = Utf8SequenceLength(data + at, bytes.size() - at);
        if (length == 0) {
            label += wxString::Format("\\x%02X", static_cast<unsigned>(data[at]));
            ++at;
        } else {
            label += wxString::FromUTF8(bytes.data() + at, length);
            at += length;
        }
    }
    return label;
}

bool PathExists(const wxString& path)
{
    struct stat st;
    const std::string bytes = PathBytes(path);
    return !bytes.empty() && lstat(bytes.c_str(), &st) == 0;
}

void UseExactFileNames()
{
    wxConvFileName = &Conversion();
    // The watcher builds the names it reports from the kernel's bytes with
    // the toolkit's locale conversion, which turns a name that is not UTF-8
    // into an empty one (so the event names the folder, not the file): text
    // in this program is UTF-8 whatever the locale, and names keep their
    // bytes.
    wxConvLibcPtr = &Conversion();
}
