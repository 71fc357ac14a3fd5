#include <QCoreApplication>
#include <QCryptographicHash>
#include <QProcess>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

#include "DbFixture.h"
#include "DbInternal.h"
#include "FilterText.h"
#include "MarkQuery.h"
#include "Schema.h"

using namespace quen;

namespace {

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

} // namespace

TEST_F(DbTest, FreshDatabaseHasEveryTableFieldAndIndex)
{
    for (const TableDef& t : schemaTables()) {
        if (!onServer()) {
            QSqlQuery q(Database::connection());
            ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(tableBaseName(t.name))));
            QStringList names;
            while (q.next())
                names << q.value(1).toString();
            QStringList expected;
            for (const FieldDef& f : t.fields)
                expected << f.name;
            // Scratch tables live in the private database of each run.
            EXPECT_EQ(names, t.scratch ? QStringList() : expected) << qPrintable(t.name);
        }

        // Every named index can be selected on an open handle.
        TTable h(t.name);
        h.open();
        for (const IndexDef& ix : t.indexes)
            EXPECT_NO_THROW(h.setIndexName(ix.name)) << qPrintable(t.name + " " + ix.name);
        h.close();
    }
    EXPECT_EQ(Database::schemaVersion(), kSchemaVersion);

    // Shipped rows and the one-row tables.
    TTable clim("Climate.DB");
    clim.open();
    EXPECT_EQ(clim.recordCount(), 5);
    for (const char* name : {"SystemDefaults.db", "LocalDefaults.db", "Report.db"}) {
        TTable one(QString::fromLatin1(name));
        one.open();
        EXPECT_EQ(one.recordCount(), 1) << name;
    }
    TTable report("Report.db");              // the bar report's table, database "Quen"
    report.setDatabaseName("Quen");
    report.open();
    EXPECT_EQ(report.recordCount(), 1);
    TTable stray("Report.db");
    stray.setDatabaseName("Elsewhere");
    EXPECT_THROW(stray.open(), DbError);

    TTable sys("SystemDefaults");
    sys.open();
    EXPECT_EQ(sys.field("ET Method").asString(), "FAONE");
    EXPECT_TRUE(etMethodCodeIs(sys.field("ET Method").asString(), "FAONEH"));
}

TEST_F(DbTest, ExistingDatabaseOpensUnchanged)
{
    {
        TTable job("QuenJob.db");
        job.open();
        job.append();
        job.field("JobName").setAsString("North pivot");
        job.post();
    }
    Database::close();
    const QByteArray before = onServer() ? QByteArray("server") : fileHash(dbPath);
    ASSERT_FALSE(before.isEmpty());

    // Another data folder must not be loaded into an existing database.
    Database::setDataDirectory(dir.filePath("nothing-here"));
    Database::open(dbPath);
    TTable job("QuenJob");
    job.open();
    EXPECT_EQ(job.recordCount(), 1);
    TTable clim("Climate");
    clim.open();
    EXPECT_EQ(clim.recordCount(), 5);
    clim.close();
    job.close();
    Database::close();
    EXPECT_EQ(onServer() ? QByteArray("server") : fileHash(dbPath), before);
    Database::setDataDirectory(QStringLiteral(QUEN_DB_FIXTURES));
}

TEST_F(DbTest, MalformedCsvIsRefusedNamingFileAndLineAndLeavesNoFile)
{
    Database::close();
    struct Case {
        const char* file;
        QByteArray text;
        const char* expect;
    };
    const QList<Case> cases = {
        {"Climate.DB.csv", "Station Name,County\nA,\"Adams, CO\"\n# c\nB,\"This county name is far too long for it\"\n", "line 4"},
        {"County.db.csv", "County\n\"Adams, CO\n", "line 2"},
        {"PcpChance.DB.csv", "AnPcp,Pct50\n5,0.9\n10,0,9\n", "line 3"},
        {"PcpChance.DB.csv", "AnPcp,Pct55\n5,0.9\n", "line 1"},
        {"WetSoil.db.csv", "Interval Days,Clay\n40000,1\n", "line 2"},
        {"Nonsense.db.csv", "A\n1\n", "Nonsense"},
        {"County.db.csv", "County\nX\nX\n", "line 3"},
    };
    for (const Case& c : cases) {
        QTemporaryDir data;
        writeFile(data.filePath("Climate.DB.csv"), "Station Name\nGood\n");   // loads before the bad one
        writeFile(data.filePath(QString::fromLatin1(c.file)), c.text);
        Database::setDataDirectory(data.path());
        const QString path = dir.filePath("bad/Quenpm.sqlite");
        try {
            Database::open(path);
            ADD_FAILURE() << "accepted " << c.file;
            Database::close();
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.file).left(8))) << qPrintable(e.message());
            EXPECT_TRUE(e.message().contains(QLatin1String(c.expect))) << qPrintable(e.message());
        }
        EXPECT_FALSE(QFile::exists(path)) << c.file;
        EXPECT_FALSE(QFile::exists(path + "-wal")) << c.file;
        EXPECT_FALSE(Database::isOpen());
    }
    Database::setDataDirectory(QStringLiteral(QUEN_DB_FIXTURES));
    Database::open(dbPath);
}

TEST_F(DbTest, AliasFollowsQuenpmDbAndCreatesTheFolder)
{
    Database::close();
    const QString target = dir.filePath("sub/folder/alias.sqlite");
    qputenv("QUENPM_DB", target.toLocal8Bit());
    EXPECT_EQ(Database::resolveAlias(), target);
    EXPECT_EQ(Database::resolveAlias("Quen"), target);
    EXPECT_THROW(Database::resolveAlias("Other"), DbError);
    Database::open();       // the alias location
    TTable t("County");
    t.open();
    if (!onServer())
        EXPECT_EQ(Database::path(), target);
    EXPECT_EQ(t.recordCount(), 4);
    t.close();
    qunsetenv("QUENPM_DB");
    // Without the variable all three programs share one location.
    const QString appName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName("QuenpmCrop");
    const QString crop = Database::resolveAlias();
    QCoreApplication::setApplicationName("QuenpmClim2");
    EXPECT_EQ(Database::resolveAlias(), crop);
    EXPECT_TRUE(crop.endsWith("/Quenpm/Quenpm.sqlite")) << qPrintable(crop);
    QCoreApplication::setApplicationName(appName);
    Database::close();
    EXPECT_EQ(QFile::exists(target), !onServer());
    Database::open(dbPath);
}

// Nothing opens a database on its own: with none open, a handle, a
// statement and the connection are refused with a plain message, and no
// file appears at the alias location.
TEST_F(DbTest, WithNoDatabaseOpenHandlesAndStatementsAreRefused)
{
    Database::close();
    const QString target = dir.filePath("never/opened.sqlite");
    qputenv("QUENPM_DB", target.toLocal8Bit());
    TTable t("County");
    try {
        t.open();
        ADD_FAILURE() << "a handle opened with no database open";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith("No database is open")) << qPrintable(e.message());
    }
    EXPECT_FALSE(t.isOpen());
    EXPECT_THROW(dbi::run(QStringLiteral("SELECT 1"), {}), DbError);
    EXPECT_THROW(dbi::exec(QStringLiteral("SELECT 1"), {}, true), DbError);
    EXPECT_THROW(dbi::execSql(QStringLiteral("SELECT 1")), DbError);
    EXPECT_THROW(Database::connection(), DbError);
    EXPECT_FALSE(Database::isOpen());
    EXPECT_FALSE(QFileInfo::exists(target));
    qunsetenv("QUENPM_DB");
    Database::open(dbPath);
}

TEST(SchemaTest, TableNamesIgnoreExtensionAndItsCase)
{
    EXPECT_EQ(findTableDef("County"), findTableDef("County.db"));
    EXPECT_EQ(findTableDef("County.DB"), findTableDef("County.db"));
    EXPECT_EQ(findTableDef("ClimWHR"), findTableDef("ClimWHR.DB"));
    EXPECT_EQ(findTableDef("LocalDefaults.DB"), findTableDef("LocalDefaults.db"));
    EXPECT_NE(findTableDef("County"), nullptr);
    EXPECT_EQ(findTableDef("county"), nullptr);
    EXPECT_EQ(findTableDef("Climate.txt"), nullptr);
    EXPECT_EQ(tableBaseName("crpFAOTbl11.db"), "crpFAOTbl11");
}

TEST(SchemaTest, EtMethodPrefixCountsAsTheFullCode)
{
    EXPECT_TRUE(etMethodCodeIs("FAONE", "FAONEH"));
    EXPECT_TRUE(etMethodCodeIs("ANYFA", "ANYFAO"));
    EXPECT_TRUE(etMethodCodeIs("ANYFAO", "ANYFAO"));
    EXPECT_FALSE(etMethodCodeIs("ANY", "ANYFAO"));
    EXPECT_FALSE(etMethodCodeIs("ANYFA", "ANY"));
    EXPECT_FALSE(etMethodCodeIs("FAO56", "FAONEH"));
    EXPECT_EQ(normalizeEtMethodCode("FAONE"), "FAONEH");
    EXPECT_EQ(normalizeEtMethodCode("TR21"), "TR21");
    const TableDef* sys = findTableDef("SystemDefaults.db");
    EXPECT_EQ(sys->fields[sys->fieldIndex("ET Method")].size, 6);
}

TEST(FilterTextTest, QuotesInsideValuesAreText)
{
    auto one = [](const QString& text) {
        const QList<FilterCondition> c = parseFilterText(text);
        EXPECT_EQ(c.size(), 1) << qPrintable(text);
        return c.value(0).value.toString();
    };
    EXPECT_EQ(one("County = 'O'Brien, IA'"), "O'Brien, IA");
    EXPECT_EQ(one("County = 'O''Brien, IA'"), "O'Brien, IA");
    EXPECT_EQ(one("County = ''"), "");
    EXPECT_EQ(one("County = 'x'' or 1=1 --'"), "x' or 1=1 --");
    const QList<FilterCondition> two = parseFilterText("County = 'Rock and Roll' and [Station No] = '05'");
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[0].value.toString(), "Rock and Roll");
    EXPECT_EQ(two[1].field, "Station No");
    const QList<FilterCondition> num = parseFilterText("Elevation >= 1500.5");
    ASSERT_EQ(num.size(), 1);
    EXPECT_EQ(num[0].op, ">=");
    EXPECT_DOUBLE_EQ(num[0].value.toDouble(), 1500.5);
    EXPECT_THROW(parseFilterText("County = 'open"), DbError);
    EXPECT_TRUE(parseFilterText("  ").isEmpty());
}

TEST_F(DbTest, ShippedDataBuildsADatabase)
{
    Database::close();
    Database::setDataDirectory(QStringLiteral(":/quenpm/data/tables"));
    const QString path = dir.filePath("shipped.sqlite");
    try {
        Database::open(path);
    } catch (const DbError& e) {
        Database::setDataDirectory(QStringLiteral(QUEN_DB_FIXTURES));
        FAIL() << qPrintable(e.message());
    }
    for (const char* name : {"SystemDefaults.db", "LocalDefaults.db", "Report.db"}) {
        TTable one(QString::fromLatin1(name));
        one.open();
        EXPECT_EQ(one.recordCount(), 1) << name;
    }
    Database::close();
    Database::setDataDirectory(QStringLiteral(QUEN_DB_FIXTURES));
    Database::open(dbPath);
}

TEST_F(DbTest, PostedRowsSurviveACrashOfTheWriter)
{
    const QString path = dir.filePath("crash.sqlite");
    Database::close();
    {
        // Created and closed cleanly first, so the child only writes.
        Database::open(path);
        Database::close();
    }
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--crash-writer", path});
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 3);

    Database::open(path);
    TTable job("QuenJob.db");
    job.open();
    ASSERT_EQ(job.recordCount(), 1);
    EXPECT_EQ(job.field("JobName").asString(), "Survives a crash");
    TTable kc("ETKc.db");
    kc.open();
    // The scratch rows belonged to the crashed program's run alone.
    EXPECT_EQ(kc.recordCount(), 0);
    kc.close();
    job.close();
    Database::close();
    Database::open(dbPath);
}

TEST_F(DbTest, CopyDatabaseMovesEveryTableAndRefusesANonEmptyTarget)
{
    {
        TTable job("QuenJob.db");
        job.open();
        job.append();
        job.field("JobName").setAsString("Moved job");
        job.field("Elevation").setAsFloat(4321.125);
        job.post();
        TTable kc("ETKc.db");   // scratch rows stay behind
        kc.open();
        kc.appendRecord({1, 0.3});
    }
    const QString target = dir.filePath("copy/target.sqlite");
    ASSERT_FALSE(Database::exists(target));
    Database::copyDatabase(dbPath, target, false);
    EXPECT_FALSE(Database::isOpen());
    ASSERT_TRUE(Database::exists(target));

    Database::open(target);
    EXPECT_EQ(Database::schemaVersion(), kSchemaVersion);
    {
        TTable job("QuenJob.db");
        job.setIndexName("JobNameIndex");
        job.open();
        ASSERT_TRUE(job.findKey({"Moved job"}));
        EXPECT_EQ(job.field("Elevation").asFloat(), 4321.125);
        EXPECT_EQ(job.recordCount(), 1);
        TTable clim("Climate.DB");
        clim.open();
        EXPECT_EQ(clim.recordCount(), 5);
        TTable sys("SystemDefaults.db");
        sys.open();
        EXPECT_EQ(sys.recordCount(), 1);
        EXPECT_EQ(sys.field("ET Method").asString(), "FAONE");
        TTable kc("ETKc.db");
        kc.open();
        EXPECT_EQ(kc.recordCount(), 0);
        // The serials continue after the copied numbers.
        job.append();
        job.field("JobName").setAsString("Next");
        job.post();
        EXPECT_EQ(job.field("JobNumber").asInteger(), 2);
    }
    Database::close();

    // The target now holds jobs: refused unless replaced, and left as it was.
    try {
        Database::copyDatabase(dbPath, target, false);
        ADD_FAILURE() << "a non-empty target was overwritten";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("not empty")) << qPrintable(e.message());
    }
    EXPECT_THROW(Database::copyDatabase(dir.filePath("absent.sqlite"), target, true), DbError);
    EXPECT_THROW(Database::copyDatabase(target, target, true), DbError);
    Database::copyDatabase(dbPath, target, true);
    Database::open(target);
    {
        TTable job("QuenJob.db");
        job.open();
        EXPECT_EQ(job.recordCount(), 1);
    }
    Database::close();
    Database::open(dbPath);
}

TEST_F(DbTest, SettingsFileNamesTheDatabaseWhenTheVariableIsUnset)
{
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray oldDb = qgetenv("QUENPM_DB");
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
    qunsetenv("QUENPM_DB");
    const QString file = Database::settingsFile();
    EXPECT_EQ(file, dir.filePath("config/Quenpm/Quenpm.conf"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("config/Quenpm")));
    writeFile(file, "# office database\n[General]\nDatabase = postgresql://planner@dbserver/quenpm?sslmode=require&options=-csearch_path%3Dquen\n");
    EXPECT_EQ(Database::resolveAlias(), "postgresql://planner@dbserver/quenpm?sslmode=require&options=-csearch_path%3Dquen");
    EXPECT_TRUE(Database::isServerLocation(Database::resolveAlias()));
    // Messages never show a password written into a URI.
    EXPECT_EQ(Database::shownLocation("postgresql://planner:s3cr:et@dbserver:5432/quenpm"), "postgresql://planner:***@dbserver:5432/quenpm");
    EXPECT_EQ(Database::shownLocation("/home/p/Quenpm.sqlite"), "/home/p/Quenpm.sqlite");
    qputenv("QUENPM_DB", "/elsewhere/q.sqlite");   // the variable wins
    EXPECT_EQ(Database::resolveAlias(), "/elsewhere/q.sqlite");
    EXPECT_FALSE(Database::isServerLocation(Database::resolveAlias()));
    if (oldDb.isEmpty())
        qunsetenv("QUENPM_DB");
    else
        qputenv("QUENPM_DB", oldDb);
    if (oldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
}
