/*
 * Runs ReadSmallFile and CheckRegularFile against inputs that are not small regular files. A
 * parameterised suite builds each unusable input in a fresh TempDir. It then checks the whole
 * InputFileError message, "Cannot open \"path\": reason", and the errno kept in Error(), which is
 * 0 when the refusal comes from the file's kind or size rather than from a failed system call. The
 * socket case stands alone because binding may not succeed, and the last test pins the size limit
 * at its edge and under an explicit limit argument.
 */
#include "core/util/input_file.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace orrindale {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// A socket bound to a name in the folder, open while the object lives.
class BoundSocket {
  public:
    // The socket is created in the initialiser, but bound only when the path fits into sun_path
    // with a byte to spare; address starts zeroed and copy appends no terminator, so that spare
    // byte ends the name.
    explicit BoundSocket(const fs::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::string name = path.string();
        if (name.size() < sizeof address.sun_path) {
            name.copy(address.sun_path, name.size());
            ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
    }
    ~BoundSocket() { ::close(fd_); }

  private:
    int fd_;
};

struct RefusedCase {
    const char* name;
    // make builds the input inside the test's own folder and returns its path; reason is the text
    // after the colon, and error the errno expected from Error().
    std::function<std::string(const TempDir&)> make;  // the path to read
    const char* reason;
    int error;
};
void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedInputTest : public ::testing::TestWithParam<RefusedCase> {};

// Each is refused at once, by what it is, with the file named: nothing waits for a writer of a
// named pipe, and nothing reads an endless device.
TEST_P(RefusedInputTest, IsRefusedWithItsReason) {
    TempDir dir;
    // make runs here, not at instantiation, so each case gets a fresh folder that TempDir owns for
    // this test only.
    const std::string path = GetParam().make(dir);
    try {
        ReadSmallFile(path);
        FAIL() << "read " << path;
    } catch (const InputFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open \"" + path + "\": " + GetParam().reason);
        EXPECT_EQ(e.Error(), GetParam().error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, RefusedInputTest,
    testing::Values(
        RefusedCase{"Missing", [](const TempDir& d) { return (d.path() / "absent.json").string(); },
                    "No such file or directory", ENOENT},
        RefusedCase{"Folder", [](const TempDir& d) { return d.path().string(); },
                    "it is a folder, not a file", 0},
        RefusedCase{"NamedPipe",
                    [](const TempDir& d) {
                        const fs::path pipe = d.path() / "pipe.json";
                        ::mkfifo(pipe.c_str(), 0600);
                        return pipe.string();
                    },
                    "it is a named pipe, not a regular file", 0},
        RefusedCase{"EndlessDevice", [](const TempDir&) { return std::string("/dev/zero"); },
                    "it is a device, not a regular file", 0},
        RefusedCase{"LinkToADevice",
                    [](const TempDir& d) {
                        const fs::path link = d.path() / "settings.json";
                        // The link itself is not a device; the expected "device" reason shows the
                        // kind is judged by the link's target.
                        fs::create_symlink("/dev/zero", link);
                        return link.string();
                    },
                    "it is a device, not a regular file", 0},
        RefusedCase{"TooLarge",
                    [](const TempDir& d) {
                        // One byte over kMaxSmallFileSize, which the message gives as 16 MB.
                        return d.Write("large.json", std::string(kMaxSmallFileSize + 1, ' ')).string();
                    },
                    "it is larger than 16 MB", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputFileTest, ASocketIsRefused) {
    TempDir dir;
    const fs::path path = dir.path() / "socket";
    BoundSocket socket(path);
    // Without a socket file, for example when the path is too long for sun_path, the case cannot
    // be made.
    if (!fs::is_socket(path)) GTEST_SKIP() << "no socket could be bound at " << path;
    EXPECT_THROW(
        {
            try {
                CheckRegularFile(path.string());
            } catch (const InputFileError& e) {
                EXPECT_EQ(e.Reason(), "it is a socket, not a regular file");
                // Rethrown so that EXPECT_THROW still sees the type after Reason() was checked;
                // Reason() holds only the text that follows the path in what().
                throw;
            }
        },
        InputFileError);
}

TEST(InputFileTest, AFileOfTheLargestSizeIsReadWhole) {
    TempDir dir;
    const std::string bytes(kMaxSmallFileSize, 'x');
    // Exactly kMaxSmallFileSize bytes are accepted, so the limit is inclusive; an empty file reads
    // as an empty string.
    EXPECT_EQ(ReadSmallFile(dir.Write("full.json", bytes).string()), bytes);
    EXPECT_EQ(ReadSmallFile(dir.Write("empty.json", "").string()), "");
    // The second argument replaces the default limit: two bytes pass under a limit of 2, and the
    // three bytes of "{ }" are refused.
    EXPECT_EQ(ReadSmallFile(dir.Write("small.json", "{}").string(), 2), "{}");
    EXPECT_THROW(ReadSmallFile(dir.Write("three.json", "{ }").string(), 2), InputFileError);
}

}  // namespace
}  // namespace orrindale
