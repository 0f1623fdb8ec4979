// Bad inputs through the real orrindale-cli binary: for each, the exit status and the first line
// of what the program says about it. The binary, not the Run* functions, so that the statuses and
// messages are those a script calling the program sees, including main()'s own error handling.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "core/util/little_endian.h"
#include "support/test_support.h"

// The parent's environment, copied into each child's with XDG_CONFIG_HOME replaced.
extern char** environ;

namespace orrindale::cli {
namespace {

namespace fs = std::filesystem;

// status stays -1 when the program could not be started. It is -2 when RunCli killed the program
// at the deadline, and 128 plus the signal's number when a signal ended it.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// Everything up to the first newline. Text without a newline comes back whole, and empty text
// gives an empty line.
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// Runs orrindale-cli with args, stdin from /dev/null, its settings in a folder of the scratch
// folder; prefix goes in front of the binary (a command that runs it as another user or with a
// resource limit); whileRunning is called every few milliseconds until the program has ended.
Outcome RunCli(const std::vector<std::string>& args, const fs::path& scratch,
               const std::vector<std::string>& prefix = {},
               const std::function<void(pid_t)>& whileRunning = {}) {
    // Both streams go to files in the scratch folder. They are truncated on each run and removed
    // after reading, so the folder is left as it was.
    const std::string outFile = (scratch / "cli.stdout").string();
    const std::string errFile = (scratch / "cli.stderr").string();
    // The prefix comes first, so its first word is the program posix_spawn starts. posix_spawn
    // does not search PATH, which is why prefixes use full paths.
    std::vector<std::string> argv = prefix;
    argv.push_back(ORRINDALE_CLI_EXE);
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    // These pointers point into the strings of argv and env, which must stay alive until
    // posix_spawn has returned.
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    std::vector<std::string> env;
    // Every entry except XDG_CONFIG_HOME is kept. XDG_CONFIG_HOME then points at scratch/config,
    // so the program's settings live there and not in the user's folder.
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (entry.rfind("XDG_CONFIG_HOME=", 0) != 0) env.push_back(entry);
    }
    env.push_back("XDG_CONFIG_HOME=" + (scratch / "config").string());
    std::vector<char*> cenv;
    for (auto& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdin comes from /dev/null, so a program that reads it gets end of file at once instead of
    // waiting.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    Outcome outcome;
    // posix_spawn returns an error number. On failure, status stays -1 and err names the program.
    if (spawned != 0) {
        outcome.err = "cannot start " + argv[0];
        return outcome;
    }
    // A command that waits for ever (on a named pipe, say) is stopped, and the row fails.
    int wstatus = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    bool killed = false;
    for (;;) {
        // Polling with WNOHANG every 5 ms lets whileRunning and the deadline act while the child
        // runs. An interrupted wait is tried again.
        pid_t done = ::waitpid(pid, &wstatus, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) break;
        if (whileRunning) whileRunning(pid);
        // SIGKILL is sent only once, after 120 seconds. The loop goes on until the killed child
        // has been reaped.
        if (!killed && std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            killed = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A normal exit gives the program's own status; a signal gives 128 plus its number, the form a
    // shell reports.
    outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    // -2 sets a deadline kill apart from a program that died of SIGKILL for another reason.
    if (killed) outcome.status = -2;
    outcome.out = test::ReadFile(outFile);
    outcome.err = test::ReadFile(errFile);
    fs::remove(outFile);
    fs::remove(errFile);
    return outcome;
}

// A folder where the program may not create files. Permissions do not bind root, so under root
// the row runs as user nobody (setpriv), with its inputs copied where nobody can read them.
class ReadOnlyFolder {
  public:
    // Read and search for everyone but write for no one: the folder can be listed and entered, but
    // nothing can be created in it.
    explicit ReadOnlyFolder(fs::path path) : path_(std::move(path)) {
        fs::create_directory(path_);
        fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    }
    ~ReadOnlyFolder() {
        std::error_code ec;
        // Write permission is added back so the temporary folder can be removed. The error_code
        // form keeps the destructor from throwing.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// The user and group id passed to setpriv, as a string.
constexpr const char* kNobody = "65534";

// A PCdb whose Version row holds a memo stored as a chain of long-value rows (one page each),
// with one link of the chain cut down to its pointer: a link that carries no data. Empty when
// the writer failed.
std::string PCdbWithAnEmptyLongValueLink(const test::TempDir& dir) {
    // The writer program turns a folder of CSV files into an .mdb. Each header cell gives a
    // column's name and type.
    const fs::path source = dir.path() / "chained-pcdb";
    fs::create_directory(source);
    fs::copy_file(test::FixturesDir() / "pcdb" / "CodeMaster.csv", source / "CodeMaster.csv");
    // 12000 characters is more than one 4096-byte page holds, so the memo needs several linked
    // pages.
    dir.Write("chained-pcdb/Version.csv",
              "VersionDate:datetime,Note:memo\n2015-06-26," + std::string(12000, 'n') + "\n");
    const fs::path file = dir.path() / "chained.mdb";
    // Both paths are single-quoted for the shell, and the writer's own output is thrown away.
    const std::string command = std::string("'") + ORRINDALE_MDBWRITER + "' '" + source.string() + "' '" +
                                file.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return "";
    std::string bytes = test::ReadFile(file);
    const std::size_t pageSize = 4096, rowTable = 14;
    // Page 0 is skipped, and only whole pages are scanned.
    for (std::size_t page = 1; page < bytes.size() / pageSize; ++page) {
        const std::size_t at = page * pageSize;
        // Only pages with "LVAL" in bytes 4 to 7 are considered.
        if (bytes.compare(at + 4, 4, "LVAL") != 0) continue;
        // The row-table entry at byte 14, masked to its low 13 bits, gives the offset of the
        // page's first row. The 32-bit value at the start of that row is read as the link to the
        // next page.
        const std::uint32_t next = ReadLe32(bytes, at + (ReadLe32(bytes, at + rowTable) & 0x1FFF));
        // A zero link ends the chain, so only a page that links onward is cut.
        if (next == 0) continue;
        // The row's offset becomes 4092 (bytes FC 0F), and the link is copied into the last four
        // bytes. The row then holds nothing but the link.
        bytes[at + rowTable] = static_cast<char>((pageSize - 4) & 0xFF);
        bytes[at + rowTable + 1] = static_cast<char>((pageSize - 4) >> 8);
        for (int i = 0; i < 4; ++i) bytes[at + pageSize - 4 + i] = static_cast<char>(next >> (8 * i));
        // Only the first such page is changed, and the result overwrites chained.mdb.
        return dir.Write("chained.mdb", bytes).string();
    }
    // The result is also empty when no long-value page links onward.
    return "";
}

TEST(BadInputTable, EachFailsWithItsStatusAndFirstLine) {
    test::TempDir dir;
    const fs::path d = dir.path();
    const std::string vcdb = test::FixtureDatabase("vcdb");
    const std::string pcdb = test::FixtureDatabase("pcdb");
    // The demo sample is a valid ACES file, so the rows that use it fail only because of their
    // other arguments.
    const std::string sample = (test::SourceDir() / "demo" / "sample.xml").string();

    // This file is never created, so it stays missing.
    const std::string missing = (d / "missing.xml").string();
    const std::string empty = dir.Write("empty.xml", "").string();
    // The first bytes of a PNG picture.
    const char png[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0";
    // sizeof png - 1 drops only the literal's final NUL. It keeps the NULs inside, where a plain
    // C-string would stop.
    const std::string binary = dir.Write("picture.xml", std::string(png, sizeof png - 1)).string();
    // The text is 56 characters long and ends inside a Part element, so the parser runs out of
    // input at column 57, just past the end.
    const std::string truncated =
        dir.Write("cut.xml", R"(<ACES><App id="1"><Qty>1</Qty></App><App id="2"><Part>cu)").string();
    const std::string notAces =
        dir.Write("page.xml", R"(<?xml version="1.0"?><html><body><p>hello</p></body></html>)").string();
    std::string items;
    // App 7's items are Qty elements numbered 0 to 127.
    for (int i = 0; i < 128; ++i) items += "<Qty>" + std::to_string(i) + "</Qty>";
    const std::string tooMany =
        dir.Write("many.xml", R"(<ACES><App id="7">)" + items + "</App></ACES>").string();
    const std::string textDb =
        dir.Write("text.mdb", "This is a text file and not an Access database at all.\n").string();
    // Key=value lines, not JSON.
    const std::string notJson = dir.Write("notjson.pdef", "Document=Brakes\nPartSepChar=44\n").string();
    const std::string wrongClass =
        dir.Write("wrongclass.pdef", R"({"classid": "00000000-0000-0000-0000-000000000000", "Version": 1})")
            .string();
    // Named pipes with no writer: opening one to read would wait for ever. The rows expect the
    // program to refuse them as not regular files, and the deadline in RunCli ends any run that
    // waits.
    const std::string pipe = (d / "pipe.xml").string();
    ::mkfifo(pipe.c_str(), 0600);
    const std::string pipeDatabase = (d / "pipe.mdb").string();
    ::mkfifo(pipeDatabase.c_str(), 0600);
    const std::string pipeDefinition = (d / "pipe.pdef").string();
    ::mkfifo(pipeDefinition.c_str(), 0600);
    // (16 << 20) + 1 is 16,777,217 bytes, one byte over 16 MiB.
    const std::string largeDefinition = dir.Write("large.pdef", std::string((16 << 20) + 1, ' ')).string();
    std::string unknown;
    // 20000 unknown elements give 20000 errors, twice the 10000 the program lists.
    for (int i = 0; i < 20000; ++i) unknown += "<Foo/>";
    const std::string manyUnknown =
        dir.Write("unknown.xml", R"(<ACES><App id="9">)" + unknown + "<Qty>1</Qty></App></ACES>").string();
    // An internal entity of 10000 characters, used three times in the title.
    const std::string entities =
        dir.Write("entities.xml",
                  "<?xml version=\"1.0\"?>\n<!DOCTYPE ACES [<!ENTITY a \"" + std::string(10000, 'a') +
                      "\">]>\n<ACES><Header><DocumentTitle>&a;&a;&a;</DocumentTitle></Header></ACES>")
            .string();
    const std::string emptyLink = PCdbWithAnEmptyLongValueLink(dir);
    // The file is made read-only, and after all rows it must still hold "kept".
    const std::string readOnly = dir.Write("read-only.csv", "kept").string();
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string limited = (d / "limited.csv").string();
    const std::string limitedWorkbook = (d / "limited.xlsx").string();
    // prlimit limits any file the program writes to 3000 bytes, so writing past that fails with
    // "File too large".
    const std::vector<std::string> fileSizeLimit = {"/usr/bin/prlimit", "--fsize=3000", "--"};
    // The length 50 is the whole literal, including its newline. Passing it keeps the NUL, which
    // would end a C-string early.
    const std::string rawBytes =
        dir.Write("raw.xml",
                  std::string("<ACES><App id=\"1\"><Qty>1</Qty>\xFF\x00\x1B[2J</App></ACES>\n", 50))
            .string();
    // No row may create this file; it is checked after each row.
    const std::string out = (d / "out.csv").string();
    const std::string outInMissingFolder = (d / "no-such-folder" / "out.csv").string();

    // One bad input: its arguments, the expected status and the first line the program writes on
    // stderr.
    struct Row {
        std::string name;
        std::vector<std::string> args;
        int status;
        std::string firstLine;
        std::string alsoLine = {};  // another line the program must say, when not empty
        std::string outLine = {};   // a line of its standard output, when not empty
        std::vector<std::string> prefix = {};
        bool onlyLine = false;  // the first line is all the program says on stderr
    };
    // The rows run in this order and share the scratch folder, so each must leave it without
    // temporary files for the next.
    std::vector<Row> rows = {
        {"missing file",
         {"info", missing},
         1,
         "orrindale-cli: Cannot open \"" + missing + "\": No such file or directory"},
        {"folder instead of a file",
         {"info", d.string()},
         1,
         "orrindale-cli: Cannot open \"" + d.string() + "\": it is a folder, not a file"},
        {"folder instead of a database",
         {"dbinfo", "--vcdb", d.string()},
         1,
         "orrindale-cli: \"" + d.string() + "\": a folder, not an Access database"},
        // Malformed XML is reported, not failed: the records before the fault are shown.
        {"empty file",
         {"view", empty, "--vcdb", vcdb, "--pcdb", pcdb},
         0,
         "orrindale-cli: Line: 1 Col: 1 Error: no element found"},
        {"binary file",
         {"view", binary, "--vcdb", vcdb, "--pcdb", pcdb},
         0,
         "orrindale-cli: Line: 1 Col: 1 Error: not well-formed (invalid token)"},
        {"truncated XML",
         {"view", truncated, "--vcdb", vcdb, "--pcdb", pcdb},
         0,
         "orrindale-cli: Line: 1 Col: 57 Error: no element found"},
        {"XML that is not ACES",
         {"view", notAces, "--vcdb", vcdb, "--pcdb", pcdb},
         0,
         "orrindale-cli: \"html\" is not a valid ACES element in Unknown."},
        {"record of 129 items",
         {"view", tooMany, "--vcdb", vcdb, "--pcdb", pcdb},
         1,
         "orrindale-cli: \"" + tooMany +
             "\", line 1: the App with id 7 has more than 128 items; the load was stopped."},
        {"database that is not Access",
         {"dbinfo", "--vcdb", textDb},
         1,
         "orrindale-cli: \"" + textDb + "\": not an Access database"},
        {"PCdb given as VCdb (dbinfo)",
         {"dbinfo", "--vcdb", pcdb},
         1,
         "orrindale-cli: \"" + pcdb + "\": This is not a valid VCdb Access Database."},
        {"PCdb given as VCdb (view)",
         {"view", sample, "--vcdb", pcdb, "--pcdb", pcdb},
         1,
         "orrindale-cli: \"" + pcdb + "\": This is not a valid VCdb Access Database."},
        {".pdef that is not JSON",
         {"pivot", sample, out, "--definition", notJson, "--vcdb", vcdb, "--pcdb", pcdb},
         1,
         "orrindale-cli: \"" + notJson + "\": Not an Orrindale Pivot Definition File"},
        {".pdef of another classid",
         {"pivot", sample, out, "--definition", wrongClass, "--vcdb", vcdb, "--pcdb", pcdb},
         1,
         "orrindale-cli: \"" + wrongClass + "\": Not an Orrindale Pivot Definition File"},
        {"named pipe as the ACES file",
         {"info", pipe},
         1,
         "orrindale-cli: Cannot open \"" + pipe + "\": it is a named pipe, not a regular file"},
        {"endless device as the ACES file",
         {"view", "/dev/zero", "--vcdb", vcdb, "--pcdb", pcdb},
         1,
         "orrindale-cli: Cannot open \"/dev/zero\": it is a device, not a regular file"},
        {"named pipe as the VCdb",
         {"dbinfo", "--vcdb", pipeDatabase},
         1,
         "orrindale-cli: \"" + pipeDatabase + "\": not a regular file"},
        {"named pipe as the .pdef",
         {"pivot", sample, out, "--definition", pipeDefinition, "--vcdb", vcdb, "--pcdb", pcdb},
         1,
         "orrindale-cli: Cannot read the file \"" + pipeDefinition +
             "\": it is a named pipe, not a regular file"},
        {".pdef of more than 16 MB",
         {"pivot", sample, out, "--definition", largeDefinition, "--vcdb", vcdb, "--pcdb", pcdb},
         1,
         "orrindale-cli: Cannot read the file \"" + largeDefinition + "\": it is larger than 16 MB"},
        {"20,000 unknown elements in one App",
         {"view", manyUnknown, "--vcdb", vcdb, "--pcdb", pcdb},
         0,
         "orrindale-cli: \"Foo\" is not a valid ACES element in App. (id: 9)",
         "orrindale-cli: ... and 10000 more errors; only the first 10000 are listed."},
        {"document type that declares an entity",
         {"view", entities, "--vcdb", vcdb, "--pcdb", pcdb},
         0,
         "orrindale-cli: \"" + entities +
             "\", line 2: the document type declares the entity \"a\"; ACES files declare no entities, so "
             "the "
             "file was not read further."},
        {"Access long value with a link that carries no data",
         {"dbinfo", "--pcdb", emptyLink},
         1,
         "orrindale-cli: \"" + emptyLink +
             "\": damaged: table \"Version\" cannot be read (a long value has a link that carries no data)"},
        {"export onto a read-only file",
         {"export", sample, readOnly, "--vcdb", vcdb, "--pcdb", pcdb},
         1,
         "orrindale-cli: Cannot write the file \"" + readOnly + "\": it is read-only"},
        {"export beyond the file size limit",
         {"export", sample, limited, "--vcdb", vcdb, "--pcdb", pcdb},
         1,
         "orrindale-cli: Cannot write the file \"" + limited + "\": File too large",
         "",
         "",
         fileSizeLimit},
        // The workbook library says nothing of its own beside the program's one line.
        {"workbook beyond the file size limit",
         {"export", sample, limitedWorkbook, "--vcdb", vcdb, "--pcdb", pcdb},
         1,
         "orrindale-cli: Cannot write the file \"" + limitedWorkbook + "\": File too large",
         "",
         "",
         fileSizeLimit,
         true},
        // The text form shows the raw bytes of the error excerpt escaped, as the JSON form does.
        {"invalid bytes, NUL and escape in the error excerpt (info)",
         {"info", rawBytes},
         0,
         "",
         "",
         "  <ACES><App id=\"1\"><Qty>1</Qty>\\xFF\\x00\\x1B[2J</App></ACES>"},
        {"export to a missing folder",
         {"export", sample, outInMissingFolder, "--vcdb", vcdb, "--pcdb", pcdb},
         1,
         "orrindale-cli: Cannot write the file \"" + outInMissingFolder + "\": No such file or directory"},
        {"table without a file", {"table"}, 2, "orrindale-cli: table needs FILE and at most one TABLE"},
        {"table of a missing file",
         {"table", missing},
         1,
         "orrindale-cli: \"" + missing + "\": file not found"},
        {"table that the file does not have",
         {"table", vcdb, "NoSuchTable"},
         1,
         "orrindale-cli: \"" + vcdb + "\": no table \"NoSuchTable\""},
        {"table of a file that is not Access",
         {"table", textDb, "Make"},
         1,
         "orrindale-cli: \"" + textDb + "\": not an Access database"},
        {"compare with one file",
         {"compare", sample},
         2,
         "orrindale-cli: compare needs an OLD and a NEW file, and optionally an OUT file"},
        {"compare with a missing new file",
         {"compare", sample, missing},
         1,
         "orrindale-cli: Cannot open \"" + missing + "\": No such file or directory"},
        // Like the other commands: the fault is told, naming its file, and the records before it count.
        {"compare with an empty new file",
         {"compare", sample, empty},
         0,
         "orrindale-cli: " + empty + ": Line: 1 Col: 1 Error: no element found"},
        {"compare with a PCdb given as VCdb",
         {"compare", sample, sample, out, "--vcdb", pcdb, "--pcdb", pcdb},
         1,
         "orrindale-cli: \"" + pcdb + "\": This is not a valid VCdb Access Database."},
    };
    // A real .accdb written by Access, cut short in the middle of a page and at a page boundary:
    // the part of a page is ignored like any bytes after the last whole page, and the pages
    // missing after it are found missing.
    const fs::path accdb = test::SharedDataDir() / "access" / "ASampleDatabase.accdb";
    // The real file is optional. Without it, the two rows are left out and the skip is printed.
    if (fs::exists(accdb)) {
        const std::string whole = test::ReadFile(accdb);
        // 100000 bytes is 24 whole 4096-byte pages plus 1696 bytes of the 25th, and 50 * 4096 ends
        // exactly after page 49. Page 99 is beyond the end in both files, so both give the same
        // message.
        const std::string midPage = dir.Write("cut-mid-page.accdb", whole.substr(0, 100000)).string();
        const std::string atPage = dir.Write("cut-at-page.accdb", whole.substr(0, 50 * 4096)).string();
        rows.push_back(
            {"truncated .accdb (mid-page)",
             {"dbinfo", "--pcdb", midPage},
             1,
             "orrindale-cli: \"" + midPage +
                 "\": damaged: the catalog cannot be read (its usage map lists page 99 beyond the end "
                 "of the file)"});
        rows.push_back(
            {"truncated .accdb (page boundary)",
             {"dbinfo", "--pcdb", atPage},
             1,
             "orrindale-cli: \"" + atPage +
                 "\": damaged: the catalog cannot be read (its usage map lists page 99 beyond the end "
                 "of the file)"});
    } else {
        // Like the reader's own tests on the real Access files: without them those rows are skipped.
        std::cout << "[ SKIPPED  ] no " << accdb << ": the truncated .accdb rows did not run\n";
    }

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The scratch folder is d, so the program's settings and its captured output files sit
        // beside the inputs.
        Outcome r = RunCli(row.args, d, row.prefix);
        EXPECT_EQ(r.status, row.status) << r.err;
        // The first stderr line is compared whole. An empty expected line means stderr is empty or
        // starts with a newline.
        EXPECT_EQ(FirstLine(r.err), row.firstLine);
        // Putting a newline in front of both sides makes the search match a whole line, at the
        // start of the text or anywhere after. The line must also end with a newline.
        if (!row.alsoLine.empty()) {
            EXPECT_NE(("\n" + r.err).find("\n" + row.alsoLine + "\n"), std::string::npos)
                << r.err.substr(0, 2000);
        }
        if (!row.outLine.empty()) {
            EXPECT_NE(("\n" + r.out).find("\n" + row.outLine + "\n"), std::string::npos)
                << r.out.substr(0, 2000);
        }
        if (row.onlyLine) {
            EXPECT_EQ(r.err, row.firstLine + "\n");
        }
        // No file with ".tmp-" in its name may stay in the scratch folder after any row, failed or
        // not.
        for (const auto& entry : fs::directory_iterator(d))
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
        // A failed command prints nothing on stdout.
        if (row.status != 0) {
            EXPECT_EQ(r.out, "") << "a failed command printed a result";
        }
        EXPECT_FALSE(fs::exists(out)) << "a failed report left its output";
    }
    // The read-only file was not replaced, and the size-limited exports left no partial file.
    EXPECT_EQ(test::ReadFile(readOnly), "kept");
    EXPECT_FALSE(fs::exists(limited));
    EXPECT_FALSE(fs::exists(limitedWorkbook));
}

// An ACES file whose export takes a while: n applications, each with its own part number.
std::string LongAcesFile(const test::TempDir& dir, int n) {
    // Each App has its own part number and the base-vehicle id i % 5000, so ids repeat every 5000
    // records.
    std::string xml = "<ACES version=\"4.2\">\n";
    for (int i = 1; i <= n; ++i) {
        const std::string id = std::to_string(i);
        xml +=
            "<App action=\"A\" id=\"" + id + "\"><BaseVehicle id=\"" + std::to_string(i % 5000) +
            "\"/><Years from=\"2001\" to=\"2009\"/><Qty>1</Qty><PartType id=\"1896\"/><Position id=\"22\"/>"
            "<Part>P" +
            id + "</Part></App>\n";
    }
    return dir.Write("long.xml", xml + "</ACES>\n").string();
}

// The error_code overloads make a missing or unreadable folder count as having no temporary file,
// instead of throwing.
bool HasTemporaryFile(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().find(".tmp-") != std::string::npos) return true;
    return false;
}

// SIGTERM and SIGHUP during an export act like Ctrl-C: the export stops, its temporary file is
// removed, and the status is 128 + the signal's number.
TEST(BadInputTable, ExportEndedBySIGTERMOrSIGHUP) {
    test::TempDir dir;
    const fs::path d = dir.path();
    // 150000 records make the export run long enough for the callback to see its temporary file.
    const std::string input = LongAcesFile(dir, 150000);
    // The target has a folder of its own, so is_empty below sees only what the export left, not
    // RunCli's output files in d.
    const fs::path outFolder = d / "out";
    fs::create_directory(outFolder);
    const std::string target = (outFolder / "out.csv").string();
    for (int signalNumber : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        // sent is reset for each signal. The callback sends the signal once, as soon as the
        // export's temporary file appears, that is, while the export is writing.
        bool sent = false;
        Outcome r = RunCli({"export", input, target, "--vcdb", test::FixtureDatabase("vcdb"), "--pcdb",
                            test::FixtureDatabase("pcdb")},
                           d, {}, [&](pid_t pid) {
                               if (!sent && HasTemporaryFile(outFolder)) {
                                   ::kill(pid, signalNumber);
                                   sent = true;
                               }
                           });
        // If the export ended before any temporary file was seen, no signal was sent, and the
        // checks below would prove nothing.
        ASSERT_TRUE(sent) << "the export ended before it could be stopped: " << r.err;
        EXPECT_EQ(r.status, 128 + signalNumber) << r.err;
        EXPECT_EQ(FirstLine(r.err), std::string("orrindale-cli: export stopped by ") +
                                        (signalNumber == SIGTERM ? "SIGTERM" : "SIGHUP") + "; " + target +
                                        " was not written");
        EXPECT_EQ(r.out, "");
        // The temporary file was removed, and the target was never created.
        EXPECT_TRUE(fs::is_empty(outFolder));
    }
}

// A temporary file that a killed run left beside the target is removed by the next export to
// that target.
TEST(BadInputTable, LeftoverOfAKilledExportIsRemovedByTheNext) {
    test::TempDir dir;
    const fs::path d = dir.path();
    const std::string target = (d / "out.csv").string();
    // A leftover named after this target, holding half a CSV row.
    const fs::path leftover = dir.Write(".out.csv.tmp-3f2a9c0d11e4b765", "\"App\",\"Make\"\r\n\"1\",");
    // A leftover for another target. Cleanup goes by the target's name, so this one must stay.
    const fs::path otherTarget = dir.Write(".other.csv.tmp-3f2a9c0d11e4b765", "half");
    Outcome r = RunCli({"export", (test::SourceDir() / "demo" / "sample.xml").string(), target, "--vcdb",
                        test::FixtureDatabase("vcdb"), "--pcdb", test::FixtureDatabase("pcdb")},
                       d);
    EXPECT_EQ(r.status, 0) << r.err;
    // Despite the leftover, the export succeeds and prints its usual line.
    EXPECT_EQ(r.out, "Export Completed.\n");
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(fs::exists(otherTarget));
    EXPECT_TRUE(fs::exists(target));
}

// The settings file is read only when no database is named on the command line.
TEST(BadInputTable, SettingsFileThatIsNotARegularFile) {
    test::TempDir dir;
    const fs::path d = dir.path();
    // The settings folder under the XDG_CONFIG_HOME that RunCli sets, scratch/config.
    const fs::path folder = d / "config" / "com.kestringroup.Orrindale";
    const fs::path settings = folder / "Orrindale.json";
    fs::create_directories(folder);
    const std::string sample = (test::SourceDir() / "demo" / "sample.xml").string();
    struct Row {
        std::string name;
        std::function<void()> make;
        std::string problem;
    };
    // Each row puts a different non-regular or oversized thing at the settings path.
    const Row rows[] = {
        {"named pipe as the settings file", [&] { ::mkfifo(settings.c_str(), 0600); },
         "cannot be read (it is a named pipe, not a regular file). Default settings are used."},
        {"endless device as the settings file", [&] { fs::create_symlink("/dev/zero", settings); },
         "cannot be read (it is a device, not a regular file). Default settings are used."},
        {"settings file of more than 16 MB",
         [&] {
             dir.Write("config/com.kestringroup.Orrindale/Orrindale.json", std::string((16 << 20) + 1, ' '));
         },
         "cannot be read (it is larger than 16 MB). Default settings are used; the file will be kept as"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Removes the previous row's pipe, link or file. fs::remove removes a link itself, not its
        // target.
        fs::remove(settings);
        row.make();
        // Without --vcdb or --pcdb the settings file is read, and with default settings there is
        // no database to use.
        Outcome r = RunCli({"view", sample}, d);
        // Status 2 comes from the missing VCdb, which is reported after the settings warning.
        EXPECT_EQ(r.status, 2) << r.err;
        // rfind at position 0 is a starts-with test. It is needed because the third row's expected
        // text is only the start of a longer line.
        EXPECT_EQ(FirstLine(r.err).rfind(
                      "orrindale-cli: The settings file \"" + settings.string() + "\" " + row.problem, 0),
                  0u)
            << r.err;
        EXPECT_NE(r.err.find("orrindale-cli: no VCdb: give --vcdb FILE"), std::string::npos) << r.err;
    }
}

TEST(BadInputTable, ExportToAReadOnlyFolder) {
    test::TempDir dir;
    const fs::path d = dir.path();
    std::vector<std::string> prefix;
    // Under root, file permissions would not stop the write.
    if (::geteuid() == 0) {
        // setpriv runs the program with the real and effective user and group set to nobody and no
        // supplementary groups.
        prefix = {"/usr/bin/setpriv", std::string("--reuid=") + kNobody, std::string("--regid=") + kNobody,
                  "--clear-groups", "--"};
        // Group and others get read and search on the scratch folder, so nobody can enter it and
        // read the copied inputs.
        fs::permissions(
            d,
            fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
            fs::perm_options::add);
        // A trial run of the version command shows whether nobody can start the binary at all. If
        // not, the test is skipped instead of failing for the wrong reason.
        if (RunCli({"version"}, d, prefix).status != 0)
            GTEST_SKIP() << "running as root, and user nobody cannot run " << ORRINDALE_CLI_EXE
                         << ": permissions would not bind";
    }
    fs::copy_file(test::SourceDir() / "demo" / "sample.xml", d / "sample.xml");
    fs::copy_file(test::FixtureDatabase("vcdb"), d / "vcdb.mdb");
    fs::copy_file(test::FixtureDatabase("pcdb"), d / "pcdb.mdb");
    // Nothing can be created in the target's folder. Its destructor restores write so the folder
    // can be removed.
    ReadOnlyFolder folder(d / "read-only");
    const std::string target = (folder.path() / "out.csv").string();
    const std::vector<std::string> args = {
        "export", (d / "sample.xml").string(), target, "--vcdb", (d / "vcdb.mdb").string(),
        "--pcdb", (d / "pcdb.mdb").string()};

    Outcome r = RunCli(args, d, prefix);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(FirstLine(r.err), "orrindale-cli: Cannot write the file \"" + target + "\": Permission denied");
    EXPECT_EQ(r.out, "");
    // Not even a temporary file was made in the folder.
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

}  // namespace
}  // namespace orrindale::cli
