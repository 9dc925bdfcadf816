/*
 * Decides whether a file about to be opened is one of the program's own text files, and turns a
 * reader's logged errors into a message box. refuseForeignFile samples the file's first bytes
 * through fileLooksLikeStatementText and looksLikeStatementText. readErrorSummary flattens each
 * logged error to one line. reportReadErrors shows that summary and, on Yes, the whole error log.
 * reportStartRead does the same for a document read at start, and gives a catalogue message
 * instead when the document neither opened nor logged an error.
 */
#include "read_report.h"

#include "env/config/message_catalogue.h"
#include "platform/paths.h"
#include "platform/ui.h"
#include "scenefile/reader.h"

#include <fstream>

bool looksLikeStatementText(const std::string& head) {
    if (head.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(head[0]), b1 = static_cast<unsigned char>(head[1]);
        // A UTF-16 byte-order mark, in either byte order, rules the file out before any byte is
        // counted.
        if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) return false;
    }
    // With a full 4096-byte head, up to 40 such bytes pass (4000 ≤ 4096) and 41 fail (4100). An
    // empty head passes, as 0 ≤ 0.
    std::size_t control = 0;
    for (char c : head) {
        const auto b = static_cast<unsigned char>(c);
        // Any zero byte ends the test at once as not text.
        if (b == 0) return false;
        if (b < 0x20 && b != '\n' && b != '\r' && b != '\t' && b != '\f' && b != 0x1A) ++control;
        if (b == 0x7F) ++control;
    }
    // A stray control character (a form feed, an old end-of-file mark) is allowed; more than one in
    // a hundred bytes is not text.
    return control * 100 <= head.size();
}

bool fileLooksLikeStatementText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // The buffer shrinks to the bytes that arrived, so a short file is judged on its own bytes and
    // not on padding zeros, which would fail the test.
    head.resize(static_cast<std::size_t>(in.gcount()));
    return looksLikeStatementText(head);
}

std::string notOurFileMessage(const std::string& path) {
    return platform::fileNamePart(path) + " は Vistra のファイルではありません。\nシーンファイル (.scn) "
                                          "か形状ファイル (.geo) を選んでください。";
}

std::string readErrorSummary(const std::string& document, const I3DocumentErrors& errors,
                             const std::string& logPath) {
    // No errors give no text, and reportReadErrors then shows nothing.
    if (errors.count == 0) return {};
    std::string text = platform::fileNamePart(document) + " の読み込みで " + std::to_string(errors.count) +
                       " 件のエラーがありました。読み込めなかった部分は表示されません。\n";
    for (std::size_t i = 0; i < errors.first.size() && i < READ_REPORT_SHOWN; ++i) {
        const I3LoggedError& e = errors.first[i];
        // The reader's text is "message\n(detail)\n<file#line>": one line per error here.
        std::string line = std::to_string(e.code) + ": ";
        std::string body = e.text;
        // The location is cut from its last occurrence, newlines become spaces and trailing spaces
        // go. For example, "bad value\n(x)\nf.scn#12" with location "f.scn#12" gives the line "42:
        // bad value (x)  f.scn#12".
        if (const auto at = body.rfind(e.location); !e.location.empty() && at != std::string::npos)
            body.erase(at);
        for (char& c : body)
            if (c == '\n') c = ' ';
        while (!body.empty() && body.back() == ' ')
            body.pop_back();
        line += body;
        if (!e.location.empty()) line += "  " + e.location;
        text += "\n  " + line;
    }
    // The count can exceed what first holds, so the ellipsis goes by the count.
    if (errors.count > READ_REPORT_SHOWN) text += "\n  ...";
    text += "\n\nすべてのエラー (" + logPath + ") を表示しますか?";
    return text;
}

std::size_t reportReadErrors(const std::string& document, const I3DocumentErrors& errors,
                             const std::string& headline) {
    if (errors.count == 0) return 0;
    const std::string log = i3ErrorLogPath();
    // Yes opens the whole log in a text viewer; either answer returns the count.
    if (uiMessageBox(headline + readErrorSummary(document, errors, log), "読み込みエラー", MbButtons::YesNo,
                     MbIcon::Exclamation) == MbAnswer::Yes)
        uiShowTextFile(log, "読み込みエラー - " + platform::fileNamePart(document));
    return errors.count;
}

std::size_t reportStartRead(const std::string& document, bool opened, const I3DocumentErrors& errors) {
    // A document that neither opened nor logged an error gets catalogue message 1002 with its
    // name. An opened document without errors shows nothing.
    if (!opened && errors.count == 0) {
        z3Message(1002, document);
        return 0;
    }
    return reportReadErrors(document, errors);
}

bool refuseForeignFile(const std::string& path) {
    // Only a readable file that fails the text test is refused (true); a missing or unreadable
    // file is not refused here.
    if (!platform::isReadableFile(path) || fileLooksLikeStatementText(path)) return false;
    uiMessageBox(notOurFileMessage(path), "開く", MbButtons::Ok, MbIcon::Exclamation);
    return true;
}
