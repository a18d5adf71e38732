/*
 * Runs the resource compiler as a separate process on scripts written into a temporary folder,
 * then judges it by exit code, error text and the files it writes. A table of malformed scripts
 * feeds one parameterized test that looks for the file, line and message of each error. Further
 * tests run valid scripts and search the generated source and the dependency file, and a last one
 * covers wrong command lines. The exit codes tell the outcomes apart: 0 for success, 1 for a
 * faulty script, 2 for wrong usage.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "temp_dir.h"

// POSIX leaves it to the program to declare this; it is passed on so the compiler runs with the
// test's own environment.
extern char** environ;

namespace {

struct RunResult {
    // Stays -1 when the process cannot be started or is ended by a signal, which matches none of
    // the exit codes the tests expect.
    int exitCode = -1;
    std::string stderrText;
};

// Runs the resource compiler directly, without a shell.
RunResult RunCompiler(const std::vector<std::string>& args, const TempDir& dir) {
    // The error output goes to a file rather than a pipe, so the child cannot stall on a full pipe
    // while the parent waits for it to end.
    const std::string errFile = dir.str() + "/stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 is stderr. O_TRUNC empties the file on each run, so several runs in one folder
    // do not mix their messages.
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The first argument is by convention the program's own path; the caller's arguments follow
    // it.
    std::vector<std::string> all{ANNOTIX_RC_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of the vector above, so that vector must not change or go
    // away before the spawn. The list has to end with a null pointer.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    RunResult result;
    // posix_spawn returns 0 on success and an error number otherwise, and does not search PATH.
    // Only a started child is waited for.
    if (posix_spawn(&pid, ANNOTIX_RC_PATH, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    result.stderrText = ReadWholeFile(errFile);
    return result;
}

// One faulty script with the place and text of the error it must cause. The script is written as
// bad.rc and may refer to the helper files that the test puts beside it.
struct BadScript {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::string script;
    std::string where;    // "<file>:<line>" relative to the temp folder, or just the file
    std::string message;  // part of the message
};

class MalformedScript : public testing::TestWithParam<BadScript> {};

// Writes the same helper files for each case, though a script uses only a few of them. Their line
// breaks count, since the table expects errors at fixed lines of these files.
TEST_P(MalformedScript, IsReportedWithFileAndLine) {
    const BadScript& c = GetParam();
    TempDir dir;
    dir.Write("f.bin", "data");
    dir.Write("s.txt", "1\tOne\n\nno tab here\n");
    dir.Write("escape.txt", "# fine\n2\tbad \\q escape\n");
    dir.Write("dup1.txt", "7\tSeven\n");
    dir.Write("dup2.txt", "8\tEight\n7\tSeven again\n");
    // The literal is split because a hex escape takes in all hex digits that follow: an "e" right
    // after \xDF would become part of the escape. The bytes FC and DF are Latin-1 letters and not
    // valid UTF-8 here.
    dir.Write("latin1.txt",
              "3\tGr\xFC\xDF"
              "e\n");
    dir.Write("code.h", "// ids\nint x;\n");
    dir.Write("expr.h", "#define IDI_A (1 + 2)\n");
    dir.Write("ids.h", "#ifndef IDS_H\n#define IDS_H\n#define IDI_A 7 // a comment\n#define IDC_B 0x10\n#endif\n");
    // Gives IDI_A the value 8 where ids.h has 7, which is the conflict the HeaderRedefines case
    // needs.
    dir.Write("other.h", "#define IDI_A 8\n");
    dir.Write("named.txt", "IDI_A\tSeven\nIDS_NONE\tNone\n");
    dir.Write(
        "dlg.dlg",
        "DIALOG 10 10\nFONT 9 \"Sans\"\nCONTROL IDC_B Button 0 \"\" 0 0 1 1\nCONTROL IDC_NONE Button 0 \"\" 0 0 1 1\n");
    dir.Write("pic.dlg", "DIALOG 10 10\nFONT 9 \"Sans\"\nCONTROL IDC_B Static SS_BITMAP \"#IDB_NONE\" 0 0 1 1\n");
    dir.Write("bad.rc", c.script);

    const RunResult r = RunCompiler({dir.str() + "/bad.rc", dir.str() + "/out.cpp"}, dir);
    EXPECT_EQ(r.exitCode, 1);
    // ": error: " must follow the place directly. A case that names only "bad.rc" therefore also
    // requires that no line number is given.
    EXPECT_NE(r.stderrText.find(dir.str() + "/" + c.where + ": error: "), std::string::npos) << r.stderrText;
    EXPECT_NE(r.stderrText.find(c.message), std::string::npos) << r.stderrText;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.cpp")) << "no output on error";
}

const std::string kName = "NAME \"T\"\n";

INSTANTIATE_TEST_SUITE_P(
    Rc, MalformedScript,
    testing::Values(
        BadScript{"NoName", "PNG 1 f.bin\n", "bad.rc", "missing NAME"},
        BadScript{"NameTwice", kName + "NAME \"U\"\n", "bad.rc:2", "NAME given again (first on line 1)"},
        BadScript{"UnknownKeyword", kName + "stringtable 1033 s.txt\n", "bad.rc:2", "is a keyword"},
        BadScript{"LowercaseTypeKeyword", kName + "bitmap 1 f.bin\n", "bad.rc:2", "keywords are written in capitals"},
        BadScript{"KeywordAsType", kName + "LANG 1 f.bin\n", "bad.rc:2", "cannot be used as a resource type"},
        BadScript{"NotAnIdentifier", kName + "P-NG 1 f.bin\n", "bad.rc:2", "not a keyword or a resource type"},
        BadScript{"IdZero", kName + "PNG 0 f.bin\n", "bad.rc:2", "must be 1..65535"},
        BadScript{"IdTooLarge", kName + "PNG 65536 f.bin\n", "bad.rc:2", "must be 1..65535"},
        BadScript{"IdNotANumber", kName + "PNG 1x f.bin\n", "bad.rc:2",
                  "must be 1..65535, a symbol or a quoted string"},
        BadScript{"IdNotDefined", kName + "PNG icon f.bin\n", "bad.rc:2",
                  "'icon' is not defined in an included header"},
        BadScript{"HeaderWithCode", kName + "#include \"code.h\"\n", "code.h:2", "holds only #define lines"},
        BadScript{"HeaderValueNotANumber", kName + "#include \"expr.h\"\n", "expr.h:1",
                  "expected #define <NAME> <number"},
        BadScript{"HeaderRedefines", kName + "#include \"ids.h\"\n#include \"other.h\"\n", "other.h:1",
                  "IDI_A is already defined as 7 at"},
        BadScript{"StringIdNotDefined", kName + "#include \"ids.h\"\nSTRINGTABLE 1033 named.txt\n", "named.txt:2",
                  "'IDS_NONE' is not defined"},
        BadScript{"DialogControlNotDefined", kName + "#include \"ids.h\"\nDIALOG 1 dlg.dlg\n", "dlg.dlg:4",
                  "'IDC_NONE' is not defined"},
        BadScript{"DialogBitmapNotDefined", kName + "#include \"ids.h\"\nDIALOG 1 pic.dlg\n", "pic.dlg:3",
                  "'IDB_NONE' is not defined"},
        BadScript{"BadLanguage", kName + "\n# c\nPNG 1 LANG en f.bin\n", "bad.rc:4", "language id 'en'"},
        BadScript{"ExtraToken", kName + "PNG 1 f.bin f.bin\n", "bad.rc:2", "expected PNG <id> [LANG <langid>] <file>"},
        BadScript{"MissingFile", kName + "PNG 1 nope.bin\n", "bad.rc:2", "cannot read"},
        BadScript{"Unterminated", kName + "WEXELUI \"a.ui f.bin\n", "bad.rc:2", "unterminated quoted string"},
        BadScript{"DuplicateResource", kName + "PNG 1 f.bin\npng 1 f.bin\n", "bad.rc:3", "already defined at"},
        BadScript{"StringWithoutTab", kName + "STRINGTABLE 1033 s.txt\n", "s.txt:3", "expected <id><TAB><text>"},
        BadScript{"StringBadEscape", kName + "STRINGTABLE 1033 escape.txt\n", "escape.txt:2", "unknown escape '\\q'"},
        BadScript{"StringNotUtf8", kName + "STRINGTABLE 1033 latin1.txt\n", "latin1.txt:1", "not valid UTF-8"},
        BadScript{"StringDuplicateAcrossFiles", kName + "STRINGTABLE 1031 dup1.txt\nSTRINGTABLE 1031 dup2.txt\n",
                  "dup2.txt:2", "string 7 for language 1031 is already defined at"}),
    [](const testing::TestParamInfo<BadScript>& info) { return std::string(info.param.name); });

TEST(Rc, ValidScriptWritesSourceAndDepfile) {
    TempDir dir;
    dir.Write("res/a#b.bin", "bytes");
    dir.Write("res/strings.txt", "1\tOne\n");
    dir.Write("res/strings_de.txt", "1\tEins\n");
    dir.Write("res/my.rc",
              "NAME \"Valid Module\"   # trailing comment\n"
              "STRINGTABLE 1033 strings.txt\n"
              "STRINGTABLE 0x407 strings_de.txt\n"
              "PNG 1 a#b.bin   # '#' inside a file name is not a comment\n"
              "PNG 1 LANG 1031 \"a#b.bin\"\n");
    // Script and output are given as absolute paths, so the dependency file can be searched for
    // the same absolute names.
    const RunResult r =
        RunCompiler({"--depfile", dir.str() + "/out.d", dir.str() + "/res/my.rc", dir.str() + "/out.cpp"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;

    const std::string source = ReadWholeFile(dir.path() / "out.cpp");
    EXPECT_NE(source.find("ImageRegistrar"), std::string::npos);
    // The quotes are part of the search: the content of a#b.bin must appear as a string literal of
    // its own.
    EXPECT_NE(source.find("\"bytes\""), std::string::npos) << "bytes are emitted as a literal";

    const std::string depfile = ReadWholeFile(dir.path() / "out.d");
    // rfind with position 0 can match only at the very start, so this tests that the file begins
    // with the output as the rule's target.
    EXPECT_EQ(depfile.rfind(dir.str() + "/out.cpp:", 0), 0u) << depfile;
    // In a makefile "#" starts a comment, so the name a#b.bin must be written as a\#b.bin.
    for (const char* input : {"/res/my.rc", "/res/strings.txt", "/res/strings_de.txt", "/res/a\\#b.bin"})
        EXPECT_NE(depfile.find(dir.str() + input), std::string::npos) << input << " in\n" << depfile;
}

// Ids written as the symbols of an included header become their numbers,
// in the script, in string tables and in a dialog's controls and pictures.
TEST(Rc, SymbolsOfAnIncludedHeaderNameIds) {
    TempDir dir;
    dir.Write("include/ids.h",
              "// ids\n#pragma once\n#define IDD_MAIN 300\n#define IDC_GO 0x1F40\n#define IDB_PIC 7\n"
              "#define IDS_HELLO 12\n");
    dir.Write("res/pic.bmp", "BM");
    dir.Write("res/strings.txt", "IDS_HELLO\tHello\n");
    // IDC_GO and IDB_PIC come from the header, but IDOK is not defined there; the compiler has to
    // know it by itself, as 1.
    dir.Write(
        "res/main.dlg",
        "DIALOG 9 9\nFONT 9 \"S\"\nCONTROL IDC_GO Static 0 \"#IDB_PIC\" 0 0 1 1\nCONTROL IDOK Button 0 \"\" 0 0 1 1\n");
    dir.Write("res/my.rc",
              "NAME \"M\"\n#include \"../include/ids.h\"\nSTRINGTABLE 1033 strings.txt\n"
              "BITMAP IDB_PIC pic.bmp\nDIALOG IDD_MAIN main.dlg\n");
    const RunResult r =
        RunCompiler({"--depfile", dir.str() + "/out.d", dir.str() + "/res/my.rc", dir.str() + "/out.cpp"}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    // Literals run on over lines; joined, the dialog reads as one text.
    std::string source = ReadWholeFile(dir.path() / "out.cpp");
    // The text removed is a closing quote, a line break, four spaces and an opening quote, 7
    // characters in all. Without this a searched text could be split across two literals.
    for (size_t at; (at = source.find("\"\n    \"")) != std::string::npos;) source.erase(at, 7);
    // Id 12 is IDS_HELLO. The next two checks find 7 and 300 with language 1033 too, although the
    // script gives no language for the bitmap and the dialog.
    EXPECT_NE(source.find("{nullptr, 12}, 1033"), std::string::npos) << source;
    EXPECT_NE(source.find("{nullptr, 7}, 1033"), std::string::npos) << source;
    EXPECT_NE(source.find("{nullptr, 300}, 1033"), std::string::npos) << source;
    // 0x1F40 is 8000. Inside the generated literal a quote is written as the octal escape \042, so
    // the picture name "#IDB_PIC" shows up as \042#7\042.
    EXPECT_NE(source.find("CONTROL 8000 Static 0 \\042#7\\042"), std::string::npos) << source;
    EXPECT_NE(source.find("CONTROL 1 Button"), std::string::npos) << source;
    // The header is an input like any other, so a change to it must cause a rebuild.
    EXPECT_NE(ReadWholeFile(dir.path() / "out.d").find(dir.str() + "/include/ids.h"), std::string::npos);
}

TEST(Rc, UsageErrors) {
    TempDir dir;
    // No arguments, one path instead of two, and an unknown option each count as wrong usage,
    // before any script is read.
    EXPECT_EQ(RunCompiler({}, dir).exitCode, 2);
    EXPECT_EQ(RunCompiler({"only-one.rc"}, dir).exitCode, 2);
    EXPECT_EQ(RunCompiler({"--bogus", "a.rc", "b.cpp"}, dir).exitCode, 2);
}

}  // namespace
