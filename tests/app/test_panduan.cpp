#include "KvMessages.h"
#include "MenuUtama.h"
#include "Panduan.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <gtest/gtest.h>

namespace {

const QString SourceGuide = QStringLiteral(LUMBARA_SOURCE_PANDUAN_DIR);

QString fileOf(const QUrl& url) {
    return QFileInfo(url.toLocalFile()).fileName();
}

// A link of the page on show, as a click on it goes: resolved against the page.
void follow(TfrmPanduan& guide, const QString& href) {
    guide.txtPanduan->setSource(guide.currentPage().resolved(QUrl(href)));
}

// The widest picture of the page on show, as the page lays it out.
qreal widestPicture(const QTextDocument& doc) {
    qreal widest = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                widest = std::max(widest, it.fragment().charFormat().toImageFormat().width());
    return widest;
}

// "Panduan Pengguna" on the main menu opens the guide the build put beside the program, without
// a login; its pages follow their links, Alt+Left goes back one page, Esc closes it.
TEST(PanduanTest, MenuOpensTheGuideThatFollowsItsLinks) {
    TfrmMenuUtama main;
    main.SetLoggedIn(false);
    QAction* action = main.action(QStringLiteral("_Panduan"));
    ASSERT_TRUE(action);
    EXPECT_TRUE(action->isEnabled());
    EXPECT_EQ(action->text(), QStringLiteral("Panduan Pengguna"));
    EXPECT_FALSE(action->icon().isNull());

    action->trigger();
    auto* guide = main.findChild<TfrmPanduan*>(QStringLiteral("frmPanduan"));
    ASSERT_TRUE(guide);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(guide));
    EXPECT_EQ(guide->windowTitle(), QStringLiteral("Panduan Pengguna"));
    EXPECT_EQ(QFileInfo(guide->currentPage().toLocalFile()).absolutePath(),
              QFileInfo(PanduanDir()).absoluteFilePath());
    EXPECT_EQ(fileOf(guide->currentPage()), QStringLiteral("index.md"));
    EXPECT_TRUE(guide->txtPanduan->toPlainText().contains(QStringLiteral("Panduan Pengguna")));

    // A second trigger brings the same window forward.
    action->trigger();
    EXPECT_EQ(main.findChildren<TfrmPanduan*>().size(), 1);

    // Two links deep, as a click on them goes; the screenshots are laid out within the page.
    guide->resize(700, 600);
    follow(*guide, QStringLiteral("mulai.md"));
    EXPECT_EQ(fileOf(guide->currentPage()), QStringLiteral("mulai.md"));
    follow(*guide, QStringLiteral("kasir.md"));
    ASSERT_EQ(fileOf(guide->currentPage()), QStringLiteral("kasir.md"));
    const qreal widest = widestPicture(*guide->txtPanduan->document());
    EXPECT_GT(widest, 100);
    EXPECT_LE(widest, guide->txtPanduan->viewport()->width());

    guide->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(guide));
    QTest::keyClick(guide->txtPanduan, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(fileOf(guide->currentPage()), QStringLiteral("mulai.md"));
    guide->_DaftarIsi->trigger();
    EXPECT_EQ(fileOf(guide->currentPage()), QStringLiteral("index.md"));

    QPointer<TfrmPanduan> open(guide);
    QTest::keyClick(guide->txtPanduan, Qt::Key_Escape);
    QTRY_VERIFY(!open || !open->isVisible());
}

TEST(PanduanTest, MissingGuideIsToldAndNothingOpens) {
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    TMessageRecorder messages;
    ShowPanduan(nullptr, empty.path());
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries().first().kind, TMsgKind::Warning);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Panduan pengguna tidak ditemukan: file ")))
        << messages.last().toStdString();
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TfrmPanduan*>(w) && w->isVisible());
}

// The guide as it is kept in the sources: every link and picture of every page names a file that
// is there (a renamed screenshot or page breaks them), every page is reached from the first one,
// and no picture is left over that no page shows.
TEST(PanduanTest, EveryLinkAndPictureOfTheGuideExists) {
    const QDir dir(SourceGuide);
    ASSERT_TRUE(dir.exists(QStringLiteral("index.md"))) << SourceGuide.toStdString();
    const QStringList pages = dir.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
    // [text](target) and ![text](target), target without spaces.
    const QRegularExpression link(QStringLiteral(R"((!?)\[[^\]]*\]\(([^)\s]+)\))"));

    QSet<QString> linkedPages{QStringLiteral("index.md")};
    QSet<QString> shownPictures;
    for (const QString& page : pages) {
        QFile file(dir.filePath(page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (auto it = link.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString target = m.captured(2);
            if (target.startsWith(QStringLiteral("http://")) || target.startsWith(QStringLiteral("https://")))
                continue;
            SCOPED_TRACE((page + QStringLiteral(": ") + target).toStdString());
            // The viewer opens pages, not places inside them.
            EXPECT_FALSE(target.contains(QLatin1Char('#')));
            EXPECT_TRUE(QFileInfo(dir.filePath(target)).isFile());
            const QString name = QDir::cleanPath(target);
            if (m.captured(1) == QLatin1String("!"))
                shownPictures.insert(name);
            else if (name.endsWith(QStringLiteral(".md")))
                linkedPages.insert(name);
        }
    }
    for (const QString& page : pages)
        EXPECT_TRUE(linkedPages.contains(page)) << page.toStdString() << " is linked from no page";
    QDirIterator pictures(dir.filePath(QStringLiteral("img")), QDir::Files);
    while (pictures.hasNext()) {
        const QString picture = QStringLiteral("img/") + QFileInfo(pictures.next()).fileName();
        EXPECT_TRUE(shownPictures.contains(picture)) << picture.toStdString() << " is shown on no page";
    }
}

} // namespace
