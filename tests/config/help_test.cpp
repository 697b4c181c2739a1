// Help: our own pages installed in the Windows folder's help folder and shown with working
// links; the "HTML Help not installed!" question only when they cannot be had.
#include <QTextBrowser>
#include <fstream>

#include "config/help.h"
#include "config_fixture.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace vivix::test {
namespace {

// 0x208 lies inside the 0x200 to 0x20A range that the next test walks, yet it gets the start page,
// so being in range does not give a topic a page of its own.
TEST(HelpTopics, MapToTheirPagesAndAnythingElseToTheStartPage) {
    EXPECT_EQ(helpTopicPath(0x200), "/Vivix/Configuration Dialog/Sound.htm");
    EXPECT_EQ(helpTopicPath(0x207),
              "/Vivix/Configuration Dialog/Edit Displays/Modules/Modules.htm");
    EXPECT_EQ(helpTopicPath(0x20A),
              "/Vivix/Configuration Dialog/Edit Displays/Modules/Sequencer.htm");
    EXPECT_EQ(helpTopicPath(0x208), "/QuorvaneHelp.htm");
}

TEST(Help, EveryTopicPageIsInstalledAndItsLinksLeadToInstalledPages) {
    ConfigEnv env;
    const std::string folder = helpFolder();
    ASSERT_EQ(folder, specialFolderPath(SpecialFolder::windows) + "/help");
    ASSERT_TRUE(installHelpPages(folder));
    for (uint32_t topic = 0x200; topic <= 0x20A; ++topic) {
        showHelp(env.cs, nullptr, topic);
        QWidget* w = helpWindow(env.cs);
        ASSERT_NE(w, nullptr);
        auto* browser = w->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
        const std::string shown = browser->source().toLocalFile().toStdString();
        EXPECT_EQ(shown, folder + helpTopicPath(topic));
        EXPECT_FALSE(browser->toPlainText().isEmpty());
        // Every local link of the page names a page that is there.
        const QString html = browser->toHtml();
        // The value starts six characters after the match, past href=" itself. With a match at 100
        // and the closing quote at 120, mid takes the 14 characters from 106. Searching again from
        // at + 1 finds the next link.
        for (qsizetype at = html.indexOf(QStringLiteral("href=\"")); at >= 0;
             at = html.indexOf(QStringLiteral("href=\""), at + 1)) {
            const qsizetype end = html.indexOf(QLatin1Char('"'), at + 6);
            // Relative links are resolved against the page that holds them, and toLocalFile drops
            // any #anchor, so only the target file is checked.
            const QUrl target = browser->source().resolved(QUrl(html.mid(at + 6, end - at - 6)));
            EXPECT_TRUE(fileExists(target.toLocalFile().toStdString()))
                << shown << " links to missing " << target.toString().toStdString();
        }
    }
    EXPECT_TRUE(env.questions.empty());
    // The window is looked up through env.cs, so it is deleted while env still exists.
    delete helpWindow(env.cs);
}

TEST(Help, APageLeftByAnOlderVersionIsReplaced) {
    ConfigEnv env;
    const std::string folder = helpFolder();
    ASSERT_TRUE(installHelpPages(folder));
    const std::string page = folder + helpTopicPath(0x201);
    std::string current;
    ASSERT_TRUE(readFile(page, current));
    // The page still exists after this, only with other content, so a showHelp that checked merely
    // for presence would leave it and fail the comparison below.
    ASSERT_TRUE(writeFileAtomic(page, "<html>comes with a later version</html>"));
    showHelp(env.cs, nullptr, 0x201);
    std::string shown;
    ASSERT_TRUE(readFile(page, shown));
    EXPECT_EQ(shown, current);
    delete helpWindow(env.cs);
}

TEST(Help, MissingPagesThatCannotBeInstalledAsk) {
    ConfigEnv env;
    // A file where the help folder should be: nothing can be installed there.
    const std::string windows = specialFolderPath(SpecialFolder::windows);
    // The Windows folder must exist first, or the stream below could not create the blocking file
    // and the help folder could still be made.
    makeFolders(windows);
    // The temporary stream closes at the end of this statement, so the file is on disk before
    // showHelp runs.
    std::ofstream(windows + "/help") << "not a folder";
    env.answer = false;
    showHelp(env.cs, nullptr, 0x201);
    EXPECT_EQ(env.questions, std::vector<std::string>{"HTML Help not installed!"});
    EXPECT_EQ(helpWindow(env.cs), nullptr);
}

}  // namespace
}  // namespace vivix::test
