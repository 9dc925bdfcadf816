// The catalogue we ship must hold every message the program can show, with placeholders that fit
// the arguments the callers pass.
#include "env/config/message_catalogue.h"

#include "platform/files.h"
#include "support/test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

// Both files are read from the data directory given as VISTRA_DATA_DIR; the argument table sits
// beside the catalogue it describes.
const std::string kCatalogue = std::string(VISTRA_DATA_DIR) + "/orven/bin/ERR_MSG.txt";
const std::string kArgs = std::string(VISTRA_DATA_DIR) + "/orven/bin/ERR_MSG.args.tsv";

// Every message number that a call in the sources names as a literal.
std::set<int> numbersUsedInSources() {
    std::set<int> used;
    // Group 2 captures the first argument only when it is a number literal, so z3Message(1326,
    // ...) records 1326, while numbers passed through variables are not seen.
    const std::regex call(R"((z3Message|z3AskAnswer|z3Ask|Z3StoreMessage)\s*\(\s*(\d+))");
    // Walks every file below the source tree's src directory, and only .cpp and .h files are read.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(VISTRA_SOURCE_DIR) + "/src")) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::string text = testing_support::readWhole(entry.path().string());
        for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it)
            used.insert(std::stoi((*it)[2].str()));
    }
    return used;
}

// number -> argument kinds ("d", "s", "f"; "" for none), from the argument table beside the catalogue.
std::map<int, std::string> argumentTable() {
    std::map<int, std::string> table;
    std::istringstream in(testing_support::readWhole(kArgs));
    std::string line;
    // The first row is the header and is dropped before any number is parsed.
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string number, kind, args;
        // Columns are tab-separated as number, kind and arguments; the kind column is read only to
        // reach the third one.
        std::getline(row, number, '\t');
        std::getline(row, kind, '\t');
        std::getline(row, args, '\t');
        // Blank lines, such as one left by a trailing newline, have an empty number and are
        // skipped before stoi could throw on them.
        if (number.empty()) continue;
        // A "-" means the message takes no arguments and is stored as an empty string; a later row
        // with the same number overwrites an earlier one.
        table[std::stoi(number)] = args == "-" ? "" : args;
    }
    return table;
}

} // namespace

TEST(ShippedCatalogue, LoadsWithoutComplaint) {
    testing_support::CleanState state;
    auto content = platform::readFile(kCatalogue);
    ASSERT_TRUE(content) << kCatalogue;
    z3LoadMessageText(*content);
    // Any box raised while loading counts as a complaint; the streamed caption and text are
    // evaluated only when the expectation fails, that is when a box exists.
    EXPECT_TRUE(state.ui.boxes.empty()) << state.ui.boxes.front().caption << ": " << state.ui.boxes.front().text;
    EXPECT_TRUE(z3IsLoaded());
    std::set<int> seen;
    for (const CatalogueRecord& r : z3Catalogue()) {
        EXPECT_TRUE(seen.insert(r.number).second) << "number " << r.number << " twice";
        EXPECT_NE(std::string("EWIC").find(r.kind[0]), std::string::npos) << r.number;
    }
}

TEST(ShippedCatalogue, HoldsEveryNumberTheProgramUses) {
    testing_support::CleanState state;
    z3LoadMessageText(*platform::readFile(kCatalogue));
    const std::set<int> used = numbersUsedInSources();
    // An empty set would mean the pattern matched nothing, and the loop below would then pass
    // without checking anything.
    EXPECT_FALSE(used.empty());
    for (int n : used) EXPECT_NE(z3FindMessage(n), nullptr) << "message " << n << " is not in ERR_MSG.txt";
}

TEST(ShippedCatalogue, PlaceholdersFitTheDocumentedArguments) {
    testing_support::CleanState state;
    z3LoadMessageText(*platform::readFile(kCatalogue));
    const auto table = argumentTable();
    for (const CatalogueRecord& r : z3Catalogue()) {
        auto it = table.find(r.number);
        ASSERT_NE(it, table.end()) << "message " << r.number << " has no row in ERR_MSG.args.tsv";
        std::vector<MsgArg> args;
        // Each kind letter becomes one sample argument: d an int, f a double, and any other letter
        // a string.
        for (char k : it->second) {
            if (k == 'd')
                args.emplace_back(1);
            else if (k == 'f')
                args.emplace_back(1.5);
            else
                args.emplace_back("x");
        }
        EXPECT_TRUE(safeFormat(r.text, args)) << "message " << r.number << " with arguments '" << it->second << "'";
        // With the last argument dropped, formatting must fail, which shows that the text consumes
        // every listed argument and not just a subset of them.
        if (!args.empty()) {
            args.pop_back();
            EXPECT_FALSE(safeFormat(r.text, args)) << "message " << r.number << " takes fewer arguments than listed";
        }
    }
}
