// The runner as a user meets it: the program run with its arguments and a script on standard
// input, its output, its messages and its exit status; the program's resources from a folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct RunnerRun {
    int status;
    std::string out;
    std::string err;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class RunnerCli : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(testing::TempDir()) /
                  ("runner_cli_" +
                   std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                   "_" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // qxrun with `arguments` (shell words) and `script` on standard input, a file (never a
    // terminal). With `merged`, standard error goes into `out` too, in the order written.
    RunnerRun RunRunner(const std::string& arguments, const std::string& script,
                        bool merged = false) {
        const fs::path input = folder_ / "script.qx";
        const fs::path out = folder_ / "out.txt";
        const fs::path err = folder_ / "err.txt";
        std::ofstream(input, std::ios::binary) << script;
        const std::string command = "'" QX_RUNNER_PATH "' --module '" QX_MODULE_PATH "' " +
                                    arguments + " < '" + input.string() + "' > '" + out.string() +
                                    "' " + (merged ? "2>&1" : "2> '" + err.string() + "'");
        const int raw = std::system(command.c_str());
        const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return {status, ReadFile(out), merged ? "" : ReadFile(err)};
    }

    fs::path folder_;
};

TEST_F(RunnerCli, ScriptsTheirOutputAndStatus) {
    struct Case {
        const char* arguments;
        const char* script;
        int status;
        const char* out;
        const char* err;  // a regular expression the whole of standard error matches
    };
    const Case cases[] = {
        // Without a script argument, a standard input that is not a terminal is the script.
        {"", "print(1, \"one\")\n", 0, "1 one\n", ""},
        {"-", "x = 2\nprint(x)\n", 0, "2\n", ""},
        {"", "print(1)\nline(1, 2\nprint(2)\n", 2, "",
         "line 2, column 10: syntax error: expected ',' or '\\)' in the call of line, found "
         "the end of the line\n"},
        {"", "x = 1 $ 2\n", 2, "", "line 1, column 7: syntax error: unexpected character '\\$'\n"},
        {"", "print(1) print(2)\n", 2, "",
         "line 1, column 10: syntax error: unexpected name print after the statement\n"},
        {"", "x = \n", 2, "",
         "line 1, column 4: syntax error: expected an expression, found the end of the line\n"},
        // The module's error: its number, its level as a number and its message.
        {"", "img = new Image\nprint(\"before\")\nprint(img.width)\n", 1, "before\n",
         "line 3: error 610002 \\(level 1\\): [^\n]+\n"},
        {"", "pen(\"red\")\n", 1, "",
         "line 1: pen: no overload takes \\(text\\); pen takes:\n(    pen\\([^\n]*\\)\n){14}"},
        {"--time", "x = 1\nprint(x)\n", 0, "1\n", "line 1: [0-9.]+ ms\nline 2: [0-9.]+ ms\n"},
        {"--report", "", 0, nullptr, ""},
        {"--bogus", "", 1, "", "qxrun: unknown argument: --bogus\nusage: [^]*"},
        {"--list -", "", 1, "", "qxrun: choose one of a script, --list and --report\n[^]*"},
        {"--resources /nonexistent/qx", "print(1)\n", 1, "",
         "qxrun: --resources: /nonexistent/qx: [^\n]+\n"},
    };
    for (const Case& c : cases) {
        const RunnerRun run = RunRunner(c.arguments, c.script);
        EXPECT_EQ(run.status, c.status) << c.arguments << " | " << c.script << run.err;
        if (c.out != nullptr) {
            EXPECT_EQ(run.out, c.out) << c.arguments << " | " << c.script;
        }
        EXPECT_TRUE(std::regex_match(run.err, std::regex(c.err)))
            << c.arguments << " | " << c.script << " -> " << run.err;
    }
    // The lifecycle report, behind its flag, names the module and its exports.
    const RunnerRun report = RunRunner("--report", "");
    EXPECT_NE(report.out.find("exports:\n  Execution: yes\n"), std::string::npos) << report.out;
}

TEST_F(RunnerCli, OutputIsLineBufferedWhenPiped) {
    // The script prints, then blocks opening a FIFO that no one writes yet: the printed line
    // must reach the pipe while the runner still runs.
    const fs::path fifo = folder_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path input = folder_ / "script.qx";
    std::ofstream(input) << "print(\"ready\")\nimg = new_image(\"" << fifo.string() << "\")\n";
    const std::string command =
        "'" QX_RUNNER_PATH "' --module '" QX_MODULE_PATH "' '" + input.string() + "' 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    pollfd waiting{fileno(pipe), POLLIN, 0};
    const bool readable = poll(&waiting, 1, 20000) == 1;
    char line[64] = {};
    const bool read = readable && std::fgets(line, sizeof line, pipe) != nullptr;
    // Let the runner go on: its load sees an empty file.
    const int writer = open(fifo.c_str(), O_WRONLY);
    if (writer >= 0) close(writer);
    const int status = pclose(pipe);
    EXPECT_TRUE(read) << "nothing reached the pipe while the runner ran";
    EXPECT_STREQ(line, "ready\n");
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
}

TEST_F(RunnerCli, ListingNamesFunctionsParametersAndProperties) {
    const RunnerRun run = RunRunner("--list", "");
    EXPECT_EQ(run.status, 0) << run.err;
    for (const char* line : {
             "\n    10 line\n",
             "\n        line(x1: int32, y1: int32, x2: int32, y2: int32)\n",
             "\n        rectangle(destination: destination(Image), box: rectangle, fill: Fond)\n",
             "\n        save_png(destination: destination(Image), file: file name) -> value\n",
             "\n        crop(image: Image, x: int32, y: int32, width: int32, height: int32) -> "
             "Image  [method]\n",
             "\n    Image\n        has_content (#89): boolean, read-only\n",
             "\n        red (#94): int32\n",
         }) {
        EXPECT_NE(run.out.find(line), std::string::npos) << line;
    }
}

TEST_F(RunnerCli, ImagesFromTheProgramsResourcesAndBuffers) {
    // A resource folder made by Pillow: a PNG by name and by integer id, and a bitmap
    // resource (a BMP file without its 14-byte file header).
    const fs::path resources = folder_ / "resources";
    const std::string make =
        "/usr/bin/python3 -c \"\n"
        "import io, os\n"
        "from PIL import Image\n"
        "root = '" +
        resources.string() +
        "'\n"
        "for d in ('PNG', '10', '2'): os.makedirs(os.path.join(root, d))\n"
        "im = Image.new('RGB', (5, 4), (200, 100, 50))\n"
        "im.putpixel((1, 2), (10, 20, 30))\n"
        "im.save(os.path.join(root, 'PNG', 'Logo'), format='PNG')\n"
        "im.save(os.path.join(root, '10', '7'), format='PNG')\n"
        "b = io.BytesIO(); im.save(b, format='BMP')\n"
        "open(os.path.join(root, '2', '101'), 'wb').write(b.getvalue()[14:])\n"
        "\"";
    ASSERT_EQ(std::system(make.c_str()), 0);
    const fs::path saved = folder_ / "saved.png";
    const std::string script =
        "a = new_image(resource(\"PNG\", \"LOGO\"))\n"
        "b = new_image(resource(10, 7))\n"
        "c = new_image(resource(\"#10\", \"#7\"))\n"
        "print(a.width, a.height, pixel_colour(a, 1, 2), pixel_colour(b, 1, 2), "
        "pixel_colour(c, 0, 0))\n"
        "m = save_png(a, \"*EN MEMOIRE*\")\n"
        "print(m)\n"
        "print(save_file(m, \"" +
        saved.string() +
        "\"))\n"
        "d = new_image(m)\n"
        "print(d.width, pixel_colour(d, 1, 2))\n"
        "x = resource(10, 8)\n";
    const RunnerRun run = RunRunner("--resources '" + resources.string() + "'", script);
    EXPECT_EQ(run.status, 1);
    std::smatch buffer;
    ASSERT_TRUE(std::regex_search(run.out, buffer, std::regex("<buffer of ([0-9]+) bytes>")))
        << run.out;
    EXPECT_EQ(run.out, "5 4 1971210 1971210 3302600\n" + buffer.str(0) + "\ntrue\n5 1971210\n");
    EXPECT_EQ(run.err,
              "line 10: resource: the program has no resource #8 of type #10 (system "
              "error 1814)\n");
    // The saved buffer is the PNG file, as Pillow reads it.
    const std::string check =
        "/usr/bin/python3 -c \"\n"
        "from PIL import Image\n"
        "im = Image.open('" +
        saved.string() +
        "').convert('RGB')\n"
        "assert im.size == (5, 4), im.size\n"
        "assert im.getpixel((1, 2)) == (10, 20, 30)\n"
        "assert im.getpixel((4, 3)) == (200, 100, 50)\n"
        "\"";
    EXPECT_EQ(std::system(check.c_str()), 0);
    EXPECT_EQ(fs::file_size(saved), std::stoul(buffer.str(1)));
    EXPECT_FALSE(fs::exists(saved.string() + ".partial"));

    // A bitmap resource reaches the script as its bytes; the module reads such a packed DIB
    // only as a bitmap resource, so the bytes alone are not an image file.
    const RunnerRun bitmap = RunRunner("--resources '" + resources.string() + "'",
                                       "print(resource(2, 101))\nsave_file(\"text\", \"x\")\n");
    EXPECT_EQ(bitmap.status, 1);
    EXPECT_EQ(bitmap.out, "<buffer of " + std::to_string(40 + 5 * 4 * 3 + 4 * 1) + " bytes>\n");
    EXPECT_EQ(bitmap.err, "line 2: save_file takes (buffer, \"path\")\n");
}

TEST_F(RunnerCli, ResourceFoldersAreRefusedWhenMalformed) {
    const fs::path resources = folder_ / "resources";
    fs::create_directories(resources / "PNG" / "nested");
    const RunnerRun nested = RunRunner("--resources '" + resources.string() + "'", "print(1)\n");
    EXPECT_EQ(nested.status, 1);
    EXPECT_NE(nested.err.find("nested: a resource is a file"), std::string::npos) << nested.err;
    fs::remove_all(resources);
    fs::create_directories(resources);
    std::ofstream(resources / "loose.png") << "x";
    const RunnerRun loose = RunRunner("--resources '" + resources.string() + "'", "print(1)\n");
    EXPECT_EQ(loose.status, 1);
    EXPECT_NE(loose.err.find("loose.png: not in a type folder (DIR/TYPE/NAME)"), std::string::npos)
        << loose.err;
}

}  // namespace
