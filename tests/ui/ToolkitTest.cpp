// Message service scripting, placement rule, hourglass, help index and
// viewer, exceptions reaching the event loop, record-editor convention.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include "AboutDialog.h"
#include "Application.h"
#include "DataSource.h"
#include "Database.h"
#include "Help.h"
#include "HelpViewer.h"
#include "Hourglass.h"
#include "MessageBoxes.h"
#include "Placement.h"
#include "RecordEditor.h"
#include "Table.h"

using namespace quen;

TEST(ScriptedMessages, RecordsTextsAndAnswersFromItsQueue)
{
    {
        TScriptedMessages msgs;
        msgs.answer(MsgResult::No);
        EXPECT_FALSE(askYesNo("Delete?"));
        EXPECT_TRUE(askYesNo("Really?"));   // queue empty: first button
        showInfo("Job will be saved as A.");
        EXPECT_EQ(messages().show(MsgKind::Warning, "w", MsgButtons::YesNoHelp, 19022, "Title"),
                  MsgResult::Yes);
        ASSERT_EQ(msgs.count(), 4);
        EXPECT_EQ(msgs.texts(), QStringList({"Delete?", "Really?", "Job will be saved as A.", "w"}));
        EXPECT_EQ(msgs.shown()[0].kind, MsgKind::Confirmation);
        EXPECT_EQ(msgs.shown()[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(msgs.shown()[3].helpContext, 19022);
        EXPECT_EQ(msgs.shown()[3].caption, "Title");

        // Nested scripts restore the outer one.
        {
            TScriptedMessages inner;
            showError("inner");
            EXPECT_EQ(inner.count(), 1);
        }
        showError("outer");
        EXPECT_EQ(msgs.lastText(), "outer");
    }
    EXPECT_EQ(dynamic_cast<TScriptedMessages*>(&messages()), nullptr);
}

TEST(Placement, FitsLargeWindowsToTheScreen)
{
    // 700-pixel window on a 600-pixel screen: top 1, height 575.
    QRect r = fitToScreen(QSize(800, 600), QSize(640, 700));
    EXPECT_EQ(r.top(), 1);
    EXPECT_EQ(r.height(), 575);
    EXPECT_EQ(r.left(), 80);
    EXPECT_EQ(r.width(), 640);

    // Exactly window + 25 fits: centred in the rest (0 here).
    r = fitToScreen(QSize(800, 600), QSize(800, 575));
    EXPECT_EQ(r.top(), 0);
    EXPECT_EQ(r.height(), 575);

    // Wider than the screen: screen width.
    r = fitToScreen(QSize(1024, 768), QSize(1200, 500));
    EXPECT_EQ(r.width(), 1024);
    EXPECT_EQ(r.left(), 0);
    EXPECT_EQ(r.top(), (768 - 500 - 25) / 2);

    // Odd differences round toward zero.
    r = fitToScreen(QSize(1001, 1000), QSize(600, 600));
    EXPECT_EQ(r.left(), 200);
    EXPECT_EQ(r.top(), 187);
}

TEST(Hourglass, RestoresThePointerAlsoOnAnException)
{
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    try {
        THourglass wait;
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        throw std::runtime_error("x");
    } catch (const std::exception&) {
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        THourglass wait;
        wait.restore();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

namespace {
class Thrower : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User) throw DbError("Table 'Nowhere.db' does not exist.");
        if (e->type() == QEvent::User + 1) throw std::runtime_error("plain failure");
        return QObject::event(e);
    }
};
} // namespace

TEST(Application, ExceptionReachingTheLoopIsShownAndTheProgramGoesOn)
{
    TScriptedMessages msgs;
    Thrower t;
    QCoreApplication::postEvent(&t, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&t, new QEvent(QEvent::Type(QEvent::User + 1)));
    QCoreApplication::processEvents();
    ASSERT_EQ(msgs.count(), 2);
    EXPECT_EQ(msgs.shown()[0].kind, MsgKind::Error);
    EXPECT_EQ(msgs.shown()[0].text, "Table 'Nowhere.db' does not exist.");
    EXPECT_EQ(msgs.shown()[1].text, "plain failure");
    // Still delivering events afterwards.
    bool ran = false;
    QMetaObject::invokeMethod(&t, [&] { ran = true; }, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
}

TEST(Application, DbErrorFromAButtonHandlerIsShownAndTheButtonWorksAgain)
{
    TScriptedMessages msgs;
    QPushButton b("Open");
    int clicks = 0;
    QObject::connect(&b, &QPushButton::clicked, [&] {
        if (++clicks == 1) throw DbError("Cannot perform this operation on a closed table ('QuenJob.db').");
    });
    b.show();
    QTest::mouseClick(&b, Qt::LeftButton);
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.lastText(), "Cannot perform this operation on a closed table ('QuenJob.db').");
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(msgs.count(), 1);
}

TEST(Help, IndexParsesContextsTitlesAndKeywords)
{
    const THelpIndex idx = THelpIndex::parse(
        "# context\tfile\ttitle\tkeywords\n"
        "14\tjob_panel.html\tJob data\tjob name; planner ;location\n"
        "15\televation.html\tElevation\televation;feet;metres\r\n"
        "bad line\n"
        "16\t\tno file\n"
        "19001\tcontents_topic.html\tContents\n"
        "19015\televation.html\tElevation\televation\n");
    EXPECT_TRUE(idx.hasContext(14));
    EXPECT_TRUE(idx.hasContext(19001));
    EXPECT_FALSE(idx.hasContext(16));
    EXPECT_EQ(idx.topic(15).file, "elevation.html");
    EXPECT_EQ(idx.topic(14).keywords, QStringList({"job name", "planner", "location", "Job data"}));
    EXPECT_EQ(idx.topicsForKeyword("FEET").size(), 1);
    // Two context numbers of one topic: the topic is found once.
    EXPECT_EQ(idx.topicsForKeyword("Elevation").size(), 1);
    EXPECT_TRUE(idx.keywords().contains("metres"));
    EXPECT_EQ(THelpIndex::topicUrl("elevation.html"), "qrc:/help/topics/elevation.html");
}

TEST(Help, ViewerOpensContextsContentsAndSearch)
{
    THelpViewer* v = THelpViewer::instance();
    // An unknown context opens the contents and does not crash.
    showHelpContext(987654);
    EXPECT_TRUE(v->isVisible());
    if (QFile::exists(":/help/contents.html"))
        EXPECT_EQ(v->currentSource(), "qrc:/help/contents.html");
    else
        EXPECT_FALSE(v->browser()->toPlainText().isEmpty());

    const THelpIndex& idx = THelpIndex::bundled();
    if (!idx.contexts().isEmpty()) {
        // Every context of the bundle has its topic page.
        for (int ctx : idx.contexts()) {
            const QString url = THelpIndex::topicUrl(idx.topic(ctx).file);
            EXPECT_TRUE(QFile::exists(url.mid(3))) << ctx << " " << url.toStdString();
        }
        const int first = idx.contexts().first();
        showHelpContext(first);
        EXPECT_EQ(v->currentSource(), THelpIndex::topicUrl(idx.topic(first).file));
        // The keyword search filters the keyword list.
        const QString kw = idx.keywords().first();
        showHelpSearch(kw.left(3));
        ASSERT_GT(v->keywordList()->count(), 0);
        for (int i = 0; i < v->keywordList()->count(); ++i)
            EXPECT_TRUE(v->keywordList()->item(i)->text().contains(kw.left(3), Qt::CaseInsensitive));
    }
    showHelpSearch(QString());
    EXPECT_EQ(v->keywordFilter()->text(), "");
    v->close();
}

TEST(Help, F1OpensTheTopicOfTheFocusedControl)
{
    QWidget w;
    auto* b = new QPushButton("New Job", &w);
    auto* plain = new QPushButton("Other", &w);
    plain->move(0, 40);
    setHelpContext(b, 14);
    setHelpContext(&w, 0);
    EXPECT_EQ(helpContextOf(b), 14);
    EXPECT_EQ(helpContextOf(plain), 0);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    b->setFocus();
    QTest::keyClick(b, Qt::Key_F1);
    THelpViewer* v = THelpViewer::instance();
    EXPECT_TRUE(v->isVisible());
    const THelpIndex& idx = THelpIndex::bundled();
    if (idx.hasContext(14))
        EXPECT_EQ(v->currentSource(), THelpIndex::topicUrl(idx.topic(14).file));
    v->close();
}

TEST(AboutDialog, ShowsTitleAndLines)
{
    TAboutDialog box("About X", "Program", {"Line one", "", "Line two"});
    EXPECT_EQ(box.windowTitle(), "About X");
    EXPECT_EQ(box.texts(), QStringList({"Program", "Line one", "Line two"}));
}

TEST(AboutDialog, NamesTheDatabaseAndSettingsFileWithoutAPassword)
{
    const QByteArray saved = qgetenv("QUENPM_DB");
    qputenv("QUENPM_DB", "postgresql://planner:secret@dbserver/quenpm");
    TAboutDialog box("About X", "Program", {});
    const QString text = box.DatabaseLabel->text();
    EXPECT_TRUE(text.contains("planner:***@dbserver/quenpm")) << text.toStdString();
    EXPECT_FALSE(text.contains("secret"));
    EXPECT_TRUE(text.contains(Database::settingsFile()));
    qputenv("QUENPM_DB", "/tmp/office/Quenpm.sqlite");
    EXPECT_TRUE(TAboutDialog::databaseText().contains("/tmp/office/Quenpm.sqlite"));
    if (saved.isNull()) qunsetenv("QUENPM_DB"); else qputenv("QUENPM_DB", saved);
}

TEST(AboutDialog, NoSpellingOfTheServerUriShowsItsPassword)
{
    const QByteArray saved = qgetenv("QUENPM_DB");
    for (const char* form : {"POSTGRESQL://planner:S3cretPW@dbserver/quenpm", "PostgreSQL://planner:S3cretPW@dbserver/quenpm",
                             "postgres://:S3cretPW@dbserver/quenpm", "postgresql:///quenpm?host=/run/pg&password=S3cretPW",
                             "postgresql://dbserver/quenpm?%70assword=S3cretPW", "postgresql://planner:S3cr%40tPW@dbserver/q",
                             "postgresql://planner:S3cr@tPW@dbserver/q"}) {
        qputenv("QUENPM_DB", form);
        TAboutDialog box("About X", "Program", {});
        const QString text = box.DatabaseLabel->text();
        EXPECT_FALSE(text.contains("S3cr")) << text.toStdString();
        EXPECT_TRUE(text.contains("dbserver") || text.contains("/run/pg")) << text.toStdString();
    }
    if (saved.isNull()) qunsetenv("QUENPM_DB"); else qputenv("QUENPM_DB", saved);
}

TEST(RecordEditor, SwitchesBetweenReadOnlyAndEditMode)
{
    QWidget window;
    window.setWindowTitle("Climate Station (Temperature and Precipitation) Database");
    auto* edit = new QPushButton(&window);
    auto* ins = new QPushButton("Insert Record", &window);
    auto* can = new QPushButton("Cancel", &window);
    auto* del = new QPushButton("Delete Record", &window);
    auto* ok = new QPushButton("OK", &window);
    TDataSource ds;
    ds.setAutoEdit(true);
    TRecordEditor ed(&window, &ds, edit, ins, can, del);
    ed.addEditModeWidget(ok);
    QList<bool> modes;
    QObject::connect(&ed, &TRecordEditor::editModeChanged, [&](bool on) { modes << on; });

    ed.start();
    EXPECT_FALSE(ed.isEditMode());
    EXPECT_EQ(edit->text(), "Goto Edit");
    EXPECT_EQ(window.windowTitle(), "Climate Station (Temperature and Precipitation) Database [Read Only Mode]");
    EXPECT_FALSE(ins->isEnabled());
    EXPECT_FALSE(can->isEnabled());
    EXPECT_FALSE(del->isEnabled());
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(ds.autoEdit());   // controls refuse typing

    edit->click();
    EXPECT_TRUE(ed.isEditMode());
    EXPECT_EQ(edit->text(), "Stop Edit");
    EXPECT_EQ(window.windowTitle(), "Climate Station (Temperature and Precipitation) Database [Edit Mode]");
    EXPECT_TRUE(ins->isEnabled());
    EXPECT_TRUE(can->isEnabled());
    EXPECT_TRUE(del->isEnabled());
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(ds.autoEdit());

    edit->click();
    EXPECT_FALSE(ed.isEditMode());
    EXPECT_EQ(edit->text(), "Goto Edit");
    EXPECT_TRUE(window.windowTitle().endsWith(" [Read Only Mode]"));
    EXPECT_FALSE(window.windowTitle().contains("[Edit Mode]"));
    EXPECT_FALSE(ins->isEnabled());
    EXPECT_EQ(modes, QList<bool>({true, false}));

    // The marks menu carries the three commands.
    QMenu marks;
    QAction* show = ed.addMarkActions(&marks);
    QStringList texts;
    for (QAction* a : marks.actions()) texts << a->text();
    EXPECT_EQ(texts, QStringList({"Mark All", "Clear All Marks", "Show All Marked"}));
    EXPECT_TRUE(show->isCheckable());
}
