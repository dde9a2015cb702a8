// The reference renderer rsvg-convert, for tests that compare the module's SVG drawing with it
// when it is installed.
#pragma once

#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace qxtest {

inline bool bHaveRsvgConvert() {
    return std::system("rsvg-convert --version > /dev/null 2>&1") == 0;
}

// A private temporary file (mkstemps), removed with the object; an empty path when it failed.
class CRsvgTempFile {
public:
    explicit CRsvgTempFile(const char* suffix) {
        const char* dir = std::getenv("TMPDIR");
        m_path =
            std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/qxsvgXXXXXX" + suffix;
        const int fd = mkstemps(m_path.data(), static_cast<int>(std::strlen(suffix)));
        if (fd >= 0)
            close(fd);
        else
            m_path.clear();
    }
    ~CRsvgTempFile() {
        if (!m_path.empty()) unlink(m_path.c_str());
    }
    CRsvgTempFile(const CRsvgTempFile&) = delete;
    CRsvgTempFile& operator=(const CRsvgTempFile&) = delete;
    const std::string& rPath() const { return m_path; }

private:
    std::string m_path;
};

// The document rendered by rsvg-convert and read back in `format` (a PNG_FORMAT_ value), top
// row first, composited on `background` when one is given; false when rsvg-convert or the
// reading fails or the rendering is not width x height.
inline bool bRenderWithRsvg(const std::string& document, uint32_t format,
                            const png_color* background, uint32_t width, uint32_t height,
                            std::vector<uint8_t>* pixels) {
    CRsvgTempFile svg(".svg"), png(".png");
    if (svg.rPath().empty() || png.rPath().empty()) return false;
    std::ofstream(svg.rPath()) << document;
    // The names come from mkstemps: letters, digits and the fixed directory only.
    const std::string command =
        "rsvg-convert -o '" + png.rPath() + "' '" + svg.rPath() + "' 2> /dev/null";
    if (std::system(command.c_str()) != 0) return false;
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, png.rPath().c_str())) return false;
    image.format = format;
    if (image.width != width || image.height != height) {
        png_image_free(&image);
        return false;
    }
    pixels->assign(PNG_IMAGE_SIZE(image), 0);
    // The read frees the image's state whether it succeeds or not.
    return png_image_finish_read(&image, background, pixels->data(), 0, nullptr) != 0;
}

}  // namespace qxtest
