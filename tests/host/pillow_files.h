// Image files made and read back by an independent tool, Pillow (Debian's python3-pil), so that
// what the module reads and writes is checked against another reader than its own.
#pragma once

#include <stdio.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace qx_test {

// Runs a Python program on Debian's python3; its standard output, or nothing with `ok` false
// when it fails.
inline std::string RunPython(const std::string& program, bool* ok) {
    const std::string command =
        "/usr/bin/python3 - 2>&1 <<'QX_PYTHON_END'\n" + program + "\nQX_PYTHON_END\n";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        *ok = false;
        return out;
    }
    std::array<char, 4096> buffer{};
    size_t count = 0;
    while ((count = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), count);
    *ok = pclose(pipe) == 0;
    return out;
}

struct Rgba {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 255;
};

// The file's pixels as Pillow reads them, converted to RGBA, row after row from the top; also
// its mode (e.g. "RGBA", "RGB", "P") in `mode`. Empty when Pillow cannot read it.
inline std::vector<Rgba> PillowPixels(const std::string& path, std::string* mode) {
    bool ok = false;
    const std::string out = RunPython(
        "from PIL import Image\n"
        "im = Image.open('" +
            path +
            "')\n"
            "print(im.mode)\n"
            "for p in im.convert('RGBA').getdata(): print(*p)\n",
        &ok);
    std::vector<Rgba> pixels;
    if (!ok) return pixels;
    std::istringstream in(out);
    in >> *mode;
    Rgba p;
    while (in >> p.red >> p.green >> p.blue >> p.alpha)
        pixels.push_back(p);
    return pixels;
}

}  // namespace qx_test
