// The window's program, like the command line, leaves no temporary file when it is ended by a
// signal (SIGTERM when the desktop logs out) and reports a write beyond the file size limit as
// an error instead of dying.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

#include "core/util/output_file.h"
#include "support/test_support.h"

namespace orrindale::gui {
namespace {

// The test program sets itself up as the window's program does (SetupApplication).
TEST(ProgramEnd, SIGTERMOrSIGHUPWhileAFileIsWrittenLeaveNoTemporaryFile) {
    for (int signalNumber : {SIGTERM, SIGHUP}) {
        test::TempDir dir;
        OutputFile file((dir.path() / "report.csv").string());
        file.Write("\"Part Number\",\"Applications\"\r\n");
        ASSERT_TRUE(std::filesystem::exists(file.TempName()));
        // The child shares the file and ends by the signal; only its handler runs there.
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::raise(signalNumber);
            ::_exit(0);
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
        EXPECT_FALSE(std::filesystem::exists(file.TempName()));
    }
    struct sigaction fileSize {};
    ASSERT_EQ(::sigaction(SIGXFSZ, nullptr, &fileSize), 0);
    EXPECT_EQ(fileSize.sa_handler, SIG_IGN);
}

}  // namespace
}  // namespace orrindale::gui
