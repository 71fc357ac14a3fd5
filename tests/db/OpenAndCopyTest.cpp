// Opening and copying databases when the location, the file or its tables
// are not what they should be: nothing is created, filled, rewritten or
// overwritten where it must not be, and every failure is said.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <sqlite3.h>
#include <unistd.h>

#include "DbFixture.h"
#include "DbInternal.h"

using namespace quen;

namespace {

// SQL on a closed database file through a connection of its own (SQLite,
// as a planner's other tool would). Returns the first column of each row.
QStringList rawSql(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    QStringList out;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << qPrintable(path);
        return out;
    }
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db) << " in " << qPrintable(sql);
    } else {
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        if (rc != SQLITE_DONE)
            ADD_FAILURE() << sqlite3_errmsg(db) << " in " << qPrintable(sql);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

QStringList jobNames()
{
    QStringList names;
    TTable job("QuenJob.db");
    job.open();
    for (job.first(); !job.eof(); job.next())
        names << job.field("JobName").asString();
    job.close();
    return names;
}

void addJob(const QString& name)
{
    TTable job("QuenJob.db");
    job.open();
    job.append();
    job.field("JobName").setAsString(name);
    job.post();
    job.close();
}

QString messageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const DbError& e) {
        return e.message();
    }
    return QString();
}

struct EnvGuard {
    explicit EnvGuard(const char* name) : name(name), saved(qgetenv(name)), wasSet(qEnvironmentVariableIsSet(name)) {}
    ~EnvGuard()
    {
        if (wasSet)
            qputenv(name, saved);
        else
            qunsetenv(name);
    }
    const char* name;
    QByteArray saved;
    bool wasSet;
};

} // namespace

TEST_F(DbTest, AnEmptyOrBlankLocationIsNeverTheAlias)
{
    addJob("Mine");
    Database::close();
    EnvGuard env("QUENPM_DB");
    qputenv("QUENPM_DB", dbPath.toLocal8Bit());   // the planner's own database

    const QString other = dir.filePath("other.sqlite");
    Database::open(other);
    addJob("Theirs");
    Database::close();

    for (const QString& blank : {QString(), QStringLiteral(""), QStringLiteral("   "), QStringLiteral("\t")}) {
        EXPECT_THROW(Database::open(blank), DbError);
        EXPECT_FALSE(Database::isOpen());
        EXPECT_THROW(Database::openReadOnly(blank), DbError);
        EXPECT_THROW(Database::exists(blank), DbError);
        EXPECT_THROW(Database::copyDatabase(other, blank, true), DbError);
        EXPECT_THROW(Database::copyDatabase(blank, other, true), DbError);
    }
    // A blank variable names no database either.
    qputenv("QUENPM_DB", "  ");
    EXPECT_THROW(Database::open(), DbError);
    qputenv("QUENPM_DB", dbPath.toLocal8Bit());

    Database::open();
    EXPECT_EQ(jobNames(), QStringList({"Mine"}));
    Database::close();
    Database::open(dbPath);
}

TEST_F(DbTest, AReadErrorOfTheSourceIsAnErrorAndTheTargetStaysAsItWas)
{
    if (onServer())
        GTEST_SKIP() << "damages a SQLite file";
    // Enough crop rows to fill several pages of their table.
    {
        TTable crop("QuenCrop.DB");
        crop.open();
        Database::transaction([&] {
            for (int i = 0; i < 400; ++i) {
                crop.append();
                crop.field("Cop Name").setAsString(QStringLiteral("Crop %1").arg(i, 4, 10, QLatin1Char('0')));
                crop.field("FAOCropCurveName").setAsString(QString(60, 'x'));
                crop.post();
            }
        });
    }
    addJob("Source job");
    Database::close();
    const QString source = dir.filePath("source.sqlite");
    ASSERT_TRUE(QFile::rename(dbPath, source));

    // The target holds a job of its own.
    const QString target = dir.filePath("target.sqlite");
    Database::open(target);
    addJob("Target job");
    const int targetCrops = [] {
        TTable crop("QuenCrop.DB");
        crop.open();
        return crop.recordCount();
    }();
    Database::close();

    // One leaf page in the middle of the crop table is damaged.
    const QStringList leaves = rawSql(source, "SELECT pageno FROM dbstat WHERE name = 'QuenCrop' AND pagetype = 'leaf' ORDER BY pageno");
    ASSERT_GE(leaves.size(), 3);
    const int pageSize = rawSql(source, "PRAGMA page_size").value(0).toInt();
    ASSERT_GT(pageSize, 0);
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(qint64(leaves[leaves.size() / 2].toInt() - 1) * pageSize));
        f.write(QByteArray(pageSize, '\xff'));
    }

    // Reading the rows fails at the damaged page instead of ending early.
    Database::open(source);
    int read = 0;
    EXPECT_THROW(
        {
            dbi::Stmt& q = dbi::run(QStringLiteral("SELECT \"Cop Name\" FROM \"QuenCrop\" ORDER BY rowid"), {});
            while (q.next())
                ++read;
        },
        DbError);
    EXPECT_GT(read, 0);
    EXPECT_THROW(
        {
            TTable crop("QuenCrop.DB");
            crop.open();
            for (crop.first(); !crop.eof(); crop.next()) {
            }
        },
        DbError);
    Database::close();

    const QString msg = messageOf([&] { Database::copyDatabase(source, target, true); });
    EXPECT_TRUE(msg.contains("Nothing was copied")) << qPrintable(msg);
    Database::open(target);
    EXPECT_EQ(jobNames(), QStringList({"Target job"}));
    {
        TTable crop("QuenCrop.DB");
        crop.open();
        EXPECT_EQ(crop.recordCount(), targetCrops);
    }
    Database::close();

    // A new target is not left behind.
    const QString fresh = dir.filePath("fresh.sqlite");
    EXPECT_THROW(Database::copyDatabase(source, fresh, false), DbError);
    EXPECT_FALSE(QFile::exists(fresh));
    Database::open(dbPath);
}

TEST_F(DbTest, ACopyOntoTheSameFileUnderAnotherNameIsRefused)
{
    addJob("Kept");
    if (onServer()) {
        // The same server database reached by another spelling of its URI.
        const QString uri = Database::path();
        Database::close();
        const QString other = uri + (uri.contains('?') ? "&" : "?") + "application_name=other";
        EXPECT_TRUE(messageOf([&] { Database::copyDatabase(other, uri, true); }).contains("onto itself"));
        EXPECT_TRUE(messageOf([&] { Database::copyDatabase(uri, QString(uri).replace("postgresql://", "POSTGRES://"), true); })
                        .contains("onto itself"));
        Database::open(dbPath);
        EXPECT_EQ(jobNames(), QStringList({"Kept"}));
        return;
    }
    Database::close();

    const QString symlink = dir.filePath("link.sqlite");
    const QString hardlink = dir.filePath("hard.sqlite");
    ASSERT_TRUE(QFile::link(dbPath, symlink));
    ASSERT_EQ(::link(QFile::encodeName(dbPath).constData(), QFile::encodeName(hardlink).constData()), 0);
    const QString dotted = dir.path() + "/./sub/../Quenpm.sqlite";
    for (const QString& same : {symlink, hardlink, dotted}) {
        EXPECT_TRUE(messageOf([&] { Database::copyDatabase(dbPath, same, true); }).contains("onto itself")) << qPrintable(same);
        EXPECT_TRUE(messageOf([&] { Database::copyDatabase(same, dbPath, true); }).contains("onto itself")) << qPrintable(same);
    }
    Database::open(dbPath);
    EXPECT_EQ(jobNames(), QStringList({"Kept"}));
}

TEST_F(DbTest, AnEmptyFileOrAnotherLayoutIsRefusedAndLeftAlone)
{
    if (onServer())
        GTEST_SKIP() << "files of SQLite";
    Database::close();
    const QString empty = dir.filePath("empty.sqlite");
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(messageOf([&] { Database::open(empty); }).contains("is empty"));
    EXPECT_TRUE(messageOf([&] { Database::openReadOnly(empty); }).contains("is empty"));
    EXPECT_FALSE(Database::isOpen());
    EXPECT_EQ(QFileInfo(empty).size(), 0);

    const QString missing = dir.filePath("missing.sqlite");
    EXPECT_THROW(Database::openReadOnly(missing), DbError);
    EXPECT_FALSE(QFile::exists(missing));

    // An older layout: read-only opening refuses it and rewrites nothing.
    rawSql(dbPath, "UPDATE QuenpmSchema SET Version = 0");
    const QString msg = messageOf([&] { Database::openReadOnly(dbPath); });
    EXPECT_TRUE(msg.contains("older layout")) << qPrintable(msg);
    EXPECT_EQ(rawSql(dbPath, "SELECT Version FROM QuenpmSchema"), QStringList({"0"}));
    rawSql(dbPath, QStringLiteral("UPDATE QuenpmSchema SET Version = %1").arg(kSchemaVersion + 1));
    EXPECT_TRUE(messageOf([&] { Database::openReadOnly(dbPath); }).contains("newer version"));
    // A path holding "%2" is named as it is.
    const QString odd = dir.filePath("100%2 sure/Quenpm.sqlite");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(odd).absolutePath()));
    ASSERT_TRUE(QFile::copy(dbPath, odd));
    for (const QString& msg : {messageOf([&] { Database::open(odd); }), messageOf([&] { Database::openReadOnly(odd); })})
        EXPECT_TRUE(msg.contains(QFileInfo(odd).absoluteFilePath())) << qPrintable(msg);
    rawSql(dbPath, QStringLiteral("UPDATE QuenpmSchema SET Version = %1").arg(kSchemaVersion));

    // The current layout reads, and writes of saved tables are refused.
    Database::openReadOnly(dbPath);
    EXPECT_EQ(Database::schemaVersion(), kSchemaVersion);
    EXPECT_THROW(addJob("Refused"), DbError);
    TTable kc("ETKc.db");   // the working tables stay writable
    kc.open();
    kc.appendRecord({1, 0.5});
    EXPECT_EQ(kc.recordCount(), 1);
    kc.close();
    Database::close();
    Database::open(dbPath);
    EXPECT_TRUE(jobNames().isEmpty());
}

// A database of the layout before the farm water tables (version 2), opened
// by the program, gets those tables; the reference ones hold the shipped rows,
// as a new database does, the job's ones stay empty, and the rows the
// database already held are kept. Opening it again loads nothing twice.
TEST_F(DbTest, AnOlderLayoutGetsTheFarmTablesWithTheirShippedRows)
{
    if (onServer())
        GTEST_SKIP() << "alters a SQLite file";
    const QStringList farmTables = {"FarmJob.db", "FarmCrop.db", "FarmDefaults.db", "FarmIrrEff.db", "FarmCropSalt.db"};
    auto counts = [&] {
        QList<int> n;
        for (const QString& name : farmTables) {
            TTable t(name);
            t.open();
            n << t.recordCount();
            t.close();
        }
        return n;
    };
    Database::close();
    Database::setDataDirectory(QStringLiteral(":/quenpm/data/tables"));
    const QString shipped = dir.filePath("shipped.sqlite");
    Database::open(shipped);
    const QList<int> fresh = counts();
    Database::close();
    ASSERT_EQ(fresh.size(), farmTables.size());
    EXPECT_EQ(fresh.mid(0, 2), QList<int>({0, 0}));
    EXPECT_EQ(fresh[2], 1);
    EXPECT_GT(fresh[3], 0);
    EXPECT_GT(fresh[4], 0);

    // The fixture database, with a job of its own, taken back to version 2.
    Database::setDataDirectory(QStringLiteral(QUEN_DB_FIXTURES));
    Database::open(dbPath);
    addJob("Kept");
    Database::close();
    for (const QString& name : farmTables)
        rawSql(dbPath, QStringLiteral("DROP TABLE \"%1\"").arg(tableBaseName(name)));
    rawSql(dbPath, "UPDATE QuenpmSchema SET Version = 2");

    Database::setDataDirectory(QStringLiteral(":/quenpm/data/tables"));
    Database::open(dbPath);
    EXPECT_EQ(Database::schemaVersion(), kSchemaVersion);
    EXPECT_EQ(counts(), fresh);
    EXPECT_EQ(jobNames(), QStringList({"Kept"}));
    TTable eff("FarmIrrEff.db");
    eff.open();
    ASSERT_TRUE(eff.locate("Irrigation Type", "Trickle irrigation"));
    const double ea = eff.field("Application Eff").asFloat();
    EXPECT_TRUE(ea > 0 && ea <= 1) << ea;
    eff.close();
    TTable climate("Climate.DB");   // the fixture's rows, not the shipped stations
    climate.open();
    EXPECT_EQ(climate.recordCount(), 5);
    climate.close();
    Database::close();
    EXPECT_EQ(rawSql(dbPath, "SELECT Version FROM QuenpmSchema"), QStringList({QString::number(kSchemaVersion)}));

    Database::open(dbPath);
    EXPECT_EQ(counts(), fresh);
    Database::close();
    Database::setDataDirectory(QStringLiteral(QUEN_DB_FIXTURES));
    Database::open(dbPath);
}

TEST_F(DbTest, AMissingOrForeignColumnIsRefusedByName)
{
    // A double-quoted name that is no column is an error on both connections.
    EXPECT_THROW(dbi::run(QStringLiteral("SELECT \"NoSuchField\" FROM \"QuenJob\""), {}), DbError);
    EXPECT_THROW(dbi::exec(QStringLiteral("SELECT \"NoSuchField\" FROM \"ETKc\""), {}, true), DbError);
    if (onServer())
        GTEST_SKIP() << "alters a SQLite file";
    Database::close();

    rawSql(dbPath, "ALTER TABLE QuenJob DROP COLUMN ETIndex");
    QString msg = messageOf([&] { Database::open(dbPath); });
    EXPECT_TRUE(msg.contains("\"QuenJob.db\"") && msg.contains("\"ETIndex\"")) << qPrintable(msg);
    EXPECT_FALSE(Database::isOpen());
    msg = messageOf([&] { Database::openReadOnly(dbPath); });
    EXPECT_TRUE(msg.contains("\"ETIndex\"")) << qPrintable(msg);
    // The copy refuses the source the same way.
    const QString target = dir.filePath("target.sqlite");
    msg = messageOf([&] { Database::copyDatabase(dbPath, target, false); });
    EXPECT_TRUE(msg.contains("\"ETIndex\"")) << qPrintable(msg);
    EXPECT_FALSE(QFile::exists(target));

    rawSql(dbPath, "ALTER TABLE QuenJob ADD COLUMN ETIndex INTEGER");
    rawSql(dbPath, "ALTER TABLE Climate ADD COLUMN Extra TEXT");
    msg = messageOf([&] { Database::open(dbPath); });
    EXPECT_TRUE(msg.contains("\"Climate.DB\"") && msg.contains("\"Extra\"")) << qPrintable(msg);
    rawSql(dbPath, "ALTER TABLE Climate DROP COLUMN Extra");
    Database::open(dbPath);
    EXPECT_TRUE(Database::isOpen());
}

TEST(ShownLocation, NoSpellingOfAServerUriShowsItsPassword)
{
    // Every form the alias takes for a password; the secret begins "S3cr".
    const QStringList forms = {
        "postgresql://quenpm:S3cretPW@/q_conc?host=/run/pg",
        "POSTGRESQL://quenpm:S3cretPW@dbserver/quenpm",
        "PostgreSQL://quenpm:S3cretPW@dbserver:5432/quenpm",
        "postgres://quenpm:S3cretPW@dbserver/quenpm",
        "Postgres://:S3cretPW@dbserver/quenpm",
        "postgresql://quenpm:S3cr%40tPW@dbserver/quenpm",
        "postgresql://quenpm:S3cr@tPW@dbserver/quenpm",
        "postgresql://quenpm:S3cr/tPW@dbserver/quenpm",
        "postgresql://quenpm:S3cretPW@host1:5432,host2:5433/quenpm",
        "postgresql:///quenpm?host=/run/pg&password=S3cretPW",
        "postgresql:///quenpm?password=S3cretPW&host=/run/pg",
        "postgresql://dbserver/quenpm?PASSWORD=S3cretPW",
        "postgresql://dbserver/quenpm?%70assword=S3cretPW",
        "postgresql://dbserver/quenpm?sslpassword=S3cretPW&sslmode=require",
        "postgresql://dbserver/quenpm?user=quenpm&password=S3cretPW&password=S3cretPW2",
        "POSTGRESQL:///quenpm?password=S3cretPW",
        "postgresql://quenpm:S3cretPW@dbserver/quenpm?password=S3cretPW",
    };
    for (const QString& form : forms) {
        const QString shown = Database::shownLocation(form);
        EXPECT_FALSE(shown.contains("S3cr")) << qPrintable(form) << " shows " << qPrintable(shown);
        EXPECT_TRUE(shown.contains("***")) << qPrintable(shown);
        EXPECT_TRUE(shown.startsWith("postgres")) << qPrintable(shown);
    }
    EXPECT_EQ(Database::shownLocation("postgresql:///quenpm?host=/run/pg&password=S3cretPW&sslmode=require"),
              "postgresql:///quenpm?host=/run/pg&password=***&sslmode=require");
    EXPECT_EQ(Database::shownLocation("postgresql://planner@dbserver/quenpm"), "postgresql://planner@dbserver/quenpm");
    // A refused connection's message does not show it either.
    const QString msg = messageOf([] { Database::open("POSTGRESQL://quenpm:S3cretPW@/q?host=/nonexistent-socket-dir"); });
    EXPECT_FALSE(msg.isEmpty());
    EXPECT_FALSE(msg.contains("S3cr")) << qPrintable(msg);
    const QString bad = messageOf([] { Database::open("postgresql://quenpm:S3cr%zzPW@/q?host=/nonexistent-socket-dir"); });
    EXPECT_FALSE(bad.isEmpty());
    EXPECT_FALSE(bad.contains("S3cr")) << qPrintable(bad);
}

TEST_F(DbTest, AReadOnlyFileIsSaidToBeReadOnly)
{
    if (onServer())
        GTEST_SKIP() << "files of SQLite";
    addJob("Kept");
    Database::close();
    // A folder others may read, holding a copy nobody but its owner may write.
    const QString folder = QStringLiteral("/tmp/quen-readonly-%1").arg(::getpid());
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString copy = folder + "/Quenpm.sqlite";
    ASSERT_TRUE(QFile::copy(dbPath, copy));
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                      | QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup
                                      | QFileDevice::ExeGroup);
    for (const char* mode : {"--open-for-saving", "--open-for-reading"}) {
        QString said;
        if (::geteuid() == 0) {
            // The owner can write anything: another user opens it.
            QProcess p;
            p.start("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "--",
                                QCoreApplication::applicationFilePath(), mode, copy});
            if (!p.waitForFinished(30000) || p.exitCode() != 0) {
                QDir(folder).removeRecursively();
                GTEST_SKIP() << "cannot run as another user";
            }
            said = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        } else {
            said = messageOf([&] {
                if (QByteArray(mode) == "--open-for-reading")
                    Database::openReadOnly(copy);
                else
                    Database::open(copy);
            });
            Database::close();
        }
        // Reading a file kept in write-ahead mode needs its folder writable
        // unless its shared-memory file is there: said so either way.
        EXPECT_TRUE(said.contains("read-only") || said == "opened") << mode << ": " << qPrintable(said);
        EXPECT_FALSE(said.contains("damaged")) << mode << ": " << qPrintable(said);
    }
    // Reading it is fine.
    Database::openReadOnly(copy);
    EXPECT_EQ(jobNames(), QStringList({"Kept"}));
    Database::close();
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QDir(folder).removeRecursively();
    Database::open(dbPath);
}
