// A fresh directory under /tmp for one test, removed afterwards, and UTF-16 names in it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

// Owns one directory for the life of the object. m_path stays empty when mkdtemp fails, and both
// bReady and the destructor test it, so a test checks bReady before it uses any name.
class CTempDir {
public:
    CTempDir() {
        // mkdtemp overwrites the X characters in place, so this has to be a writable array.
        char pattern[] = "/tmp/qxstreams-XXXXXX";
        if (mkdtemp(pattern) != nullptr) m_path = pattern;
    }
    ~CTempDir() {
        if (!m_path.empty()) std::filesystem::remove_all(m_path);
    }
    // A copy would remove the directory while the other object still used it.
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    bool bReady() const { return !m_path.empty(); }
    std::string Posix(const std::string& name) const { return m_path + "/" + name; }
    std::u16string Name(const std::string& name) const { return Wide(Posix(name)); }
    // The system's full form of a name in the directory ("C:\tmp\...\name").
    std::u16string FullName(const std::string& name) const {
        std::u16string full = u"C:" + Name(name);
        for (char16_t& c : full)
            if (c == u'/') c = u'\\';
        return full;
    }

    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Posix(name), std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(Posix(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static std::u16string Wide(const std::string& text) {
        // Each char becomes one UTF-16 unit without decoding, so only ASCII names come out right.
        return std::u16string(text.begin(), text.end());
    }

private:
    std::string m_path;
};
