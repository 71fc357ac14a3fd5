// quenpm-calc on a small saved job.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cmath>

#include "EngineFixture.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/Table.h"

using quen::test::EngineDatabase;

namespace {

struct CalcRun {
    int exitCode = -1;
    QByteArray out, err;
};

CalcRun Calc(const QString& dbPath, const QStringList& args, const QString& cwd)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUENPM_DB", dbPath);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(cwd);
    p.start(QStringLiteral(QUENPM_CALC), args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

QMap<QString, QString> SavedJobs()
{
    QMap<QString, QString> t;
    t["QuenJob.db"] =
        "JobName,Location,Planner,Weather Station,Elevation,No of Crops,EffPcpFact50,EffPcpFact80,ETMethod,ETIndex\n"
        "Field 7,Valley,Pat,Test Station,4000,3,0.9,0.7,\"FAO Penman-Monteith,NEH2\",2\n"
        "Field 8,Valley,Pat,Test Station,4000,1,0.9,0.7,Blaney Criddle (TR21),1\n";
    t["QuenJobCrop.DB"] =
        "JobName,Crop Name,Crop Curve Type,Curve Index,Net Irr,Plant Mo,Plant Day,Harv Mo,Harv Day,Carry Beg,"
        "Carry End,Soil,Cuttings,Cut1Mo,Cut1Day,CutEndMo,CutEndDay,Dys Wet Developed,Dys Wet Mature,"
        "Stress Factor,Fraction Wetted,Irrigation Type,Curve Name,Sensitive,ASW\n"
        "Field 7,Alfalfa,Grasses and forage legumes,2,3,4,1,10,15,1,1,Silt Loam,3,6,1,8,30,7,14,1,1,Rain,Alfalfa AM,T,50\n"
        "Field 7,Corn,Field and vegetable crops,0,3,5,1,9,30,0,0,Silt Loam,1,1,1,1,1,7,14,1,1,Rain,Corn AM,T,50\n"
        "field 7,Wrong,Field and vegetable crops,0,3,5,1,9,30,0,0,Silt Loam,1,1,1,1,1,7,14,1,1,Rain,Corn AM,T,50\n"
        "Field 8,Beans,Blaney Criddle Annual Crop,3,3,4,15,10,15,0,0,Silt Loam,1,1,1,1,1,7,14,1,1,Rain,BC Beans,T,50\n";
    return t;
}

QList<QVariantList> Rows(const QString& table)
{
    QList<QVariantList> rows;
    quen::TTable t(table);
    t.open();
    for (t.first(); !t.eof(); t.next())
        rows << t.rowValues();
    t.close();
    return rows;
}

} // namespace

TEST(QuenpmCalc, ComputesASavedJobAsJson)
{
    EngineDatabase db(SavedJobs(), false);
    quen::Database::open(db.dbPath());
    const auto jobsBefore = Rows("QuenJob.db");
    const auto cropsBefore = Rows("QuenJobCrop.DB");
    quen::Database::close();

    CalcRun list = Calc(db.dbPath(), {"--list-jobs"}, db.dir());
    EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(list.out), "Field 7\nField 8\n");

    CalcRun r = Calc(db.dbPath(), {"--job", "Field 7", "--json"}, db.dir());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &err);
    ASSERT_EQ(err.error, QJsonParseError::NoError) << r.out.toStdString();
    const QJsonObject o = doc.object();
    EXPECT_EQ(o["job"].toString(), "Field 7");
    const QJsonArray crops = o["crops"].toArray();
    ASSERT_EQ(crops.size(), 2);   // "field 7" is another job
    const QJsonObject alfalfa = crops[0].toObject();
    EXPECT_EQ(alfalfa["Crop Name"].toString(), "Alfalfa");
    EXPECT_EQ(alfalfa["Curve Index"].toInt(), 2);
    EXPECT_EQ(alfalfa["ETMethodIndex"].toInt(), 2);
    EXPECT_TRUE(alfalfa["HayFlag"].toBool());
    const QJsonObject corn = crops[1].toObject();
    EXPECT_EQ(corn["Crop Name"].toString(), "Corn");
    EXPECT_FALSE(corn["HayFlag"].toBool());
    for (const char* key : {"SeasonMonthFlags", "DailyRefET", "ShoulderRefET", "MonthlyKc", "DailyCropET",
                            "MonthlyCropET", "EffPrecip50", "EffPrecip80", "CarryOverUsed50", "CarryOverUsed80",
                            "NetIrrReq50", "NetIrrReq80", "PeakDailyET"})
        EXPECT_EQ(corn[key].toArray().size(), 12) << key;
    double sum = 0;
    for (const QJsonValue v : corn["NetIrrReq50"].toArray())
        sum += v.toDouble();
    EXPECT_NEAR(corn["TotalNetIrrReq50"].toDouble(), sum, 1e-9);
    EXPECT_GT(corn["TotalCropET"].toDouble(), 5.0);
    EXPECT_TRUE(corn["SeasonMonthFlags"].toArray()[6].toBool());
    EXPECT_FALSE(corn["SeasonMonthFlags"].toArray()[0].toBool());
    EXPECT_TRUE(corn["messages"].toArray().isEmpty());
    // 17 significant digits.
    EXPECT_TRUE(r.out.contains(QByteArray::number(corn["TotalCropET"].toDouble(), 'g', 17)));

    // Nothing saved changed; the working table is empty again.
    quen::Database::open(db.dbPath());
    EXPECT_EQ(Rows("QuenJob.db"), jobsBefore);
    EXPECT_EQ(Rows("QuenJobCrop.DB"), cropsBefore);
    EXPECT_TRUE(Rows("QuenWkCrop.DB").isEmpty());
    quen::Database::close();

    CalcRun text = Calc(db.dbPath(), {"--job", "Field 8"}, db.dir());
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_TRUE(text.out.contains("Crop: Beans"));
    EXPECT_TRUE(text.out.contains("Totals: crop ET"));
}

TEST(QuenpmCalc, FailuresGoToStderrWithNonZeroStatus)
{
    EngineDatabase db(SavedJobs(), false);

    CalcRun missingJob = Calc(db.dbPath(), {"--job", "Nope", "--json"}, db.dir());
    EXPECT_NE(missingJob.exitCode, 0);
    EXPECT_TRUE(missingJob.out.isEmpty());
    EXPECT_TRUE(missingJob.err.contains("Nope"));

    const QString absent = db.dir() + "/absent.sqlite";
    CalcRun missingDb = Calc(absent, {"--list-jobs"}, db.dir());
    EXPECT_NE(missingDb.exitCode, 0);
    EXPECT_TRUE(missingDb.err.contains("absent.sqlite"));
    EXPECT_FALSE(QFile::exists(absent));   // no database is created

    const QString damaged = db.dir() + "/damaged.sqlite";
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    CalcRun bad = Calc(damaged, {"--job", "Field 7"}, db.dir());
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_FALSE(bad.err.isEmpty());
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(4096, 'x'));

    CalcRun usage = Calc(db.dbPath(), {}, db.dir());
    EXPECT_NE(usage.exitCode, 0);
}

namespace {

// SQL on a closed database file through a SQLite connection of its own.
QStringList RawSql(const QString& path, const QString& sql)
{
    QStringList out;
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "calc-test-raw");
        raw.setDatabaseName(path);
        EXPECT_TRUE(raw.open());
        QSqlQuery q(raw);
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        while (q.next())
            out << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase("calc-test-raw");
    return out;
}

bool OnServer() { return !qgetenv("QUENPM_TEST_SERVER").isEmpty(); }

} // namespace

TEST(QuenpmCalc, NamesHoldingPercentSignsPrintAsTheyAre)
{
    QMap<QString, QString> t = SavedJobs();
    t["QuenJob.db"] += "Field %2,Valley,Pat,Test Station,4000,1,0.9,0.7,Blaney Criddle (TR21),1\n";
    t["QuenJobCrop.DB"] += "Field %2,%2 crop 1,Blaney Criddle Annual Crop,3,3,4,15,10,15,0,0,Silt Loam,1,1,1,1,1,7,14,1,1,"
                           "Rain,BC Beans,T,50\n";
    EngineDatabase db(t, false);
    CalcRun r = Calc(db.dbPath(), {"--job", "Field %2"}, db.dir());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Job: Field %2\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("Crop: %2 crop 1   curve index 3   ET method 1   hay no")) << r.out.toStdString();
}

TEST(QuenpmCalc, ReadsTheDatabaseOnlyAndCreatesNone)
{
    if (OnServer())
        GTEST_SKIP() << "files of SQLite";
    EngineDatabase db(SavedJobs(), false);
    // An empty file is refused, and stays empty.
    const QString empty = db.dir() + "/empty.sqlite";
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    CalcRun list = Calc(empty, {"--list-jobs"}, db.dir());
    EXPECT_NE(list.exitCode, 0);
    EXPECT_TRUE(list.err.contains("empty")) << list.err.toStdString();
    EXPECT_EQ(QFileInfo(empty).size(), 0);

    // A database of an older layout is refused, not upgraded.
    RawSql(db.dbPath(), "UPDATE QuenpmSchema SET Version = 0");
    CalcRun old = Calc(db.dbPath(), {"--job", "Field 8"}, db.dir());
    EXPECT_NE(old.exitCode, 0);
    EXPECT_TRUE(old.err.contains("older layout")) << old.err.toStdString();
    EXPECT_EQ(RawSql(db.dbPath(), "SELECT Version FROM QuenpmSchema"), QStringList({"0"}));
    RawSql(db.dbPath(), QStringLiteral("UPDATE QuenpmSchema SET Version = %1").arg(quen::kSchemaVersion));

    // A table without a field of its layout is refused by name.
    RawSql(db.dbPath(), "ALTER TABLE QuenJob DROP COLUMN ETIndex");
    CalcRun damaged = Calc(db.dbPath(), {"--job", "Field 8"}, db.dir());
    EXPECT_EQ(damaged.exitCode, 3);
    EXPECT_TRUE(damaged.out.isEmpty()) << damaged.out.toStdString();
    EXPECT_TRUE(damaged.err.contains("\"QuenJob.db\"") && damaged.err.contains("\"ETIndex\"")) << damaged.err.toStdString();
}

TEST(QuenpmCalc, CopyOntoAnEmptyPathIsRefusedAndTheAliasKept)
{
    EngineDatabase db(SavedJobs(), false);
    EngineDatabase other({}, false);
    for (const QString& blank : {QString(""), QString("  ")}) {
        CalcRun r = Calc(db.dbPath(), {"--copy-database", other.dbPath(), blank, "--replace"}, db.dir());
        EXPECT_NE(r.exitCode, 0);
        EXPECT_FALSE(r.out.contains("database copied"));
        CalcRun back = Calc(db.dbPath(), {"--copy-database", blank, other.dbPath(), "--replace"}, db.dir());
        EXPECT_NE(back.exitCode, 0);
    }
    CalcRun list = Calc(db.dbPath(), {"--list-jobs"}, db.dir());
    EXPECT_EQ(QString::fromUtf8(list.out), "Field 7\nField 8\n");
}

TEST(QuenpmCalc, HelpNamesEveryCommand)
{
    EngineDatabase db(SavedJobs(), false);
    CalcRun help = Calc(db.dbPath(), {"--help"}, db.dir());
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option : {"--list-jobs", "--job", "--json", "--copy-database", "--replace", "--report", "--help"})
        EXPECT_TRUE(help.out.contains(option)) << option;
    CalcRun usage = Calc(db.dbPath(), {"--nonsense"}, db.dir());
    EXPECT_EQ(usage.exitCode, 1);
    EXPECT_TRUE(usage.err.contains("--report")) << usage.err.toStdString();
    EXPECT_TRUE(usage.err.contains("--help")) << usage.err.toStdString();
}

TEST(QuenpmCalc, NoMessageShowsThePassword)
{
    EngineDatabase db(SavedJobs(), false);
    // Servers that cannot be reached, in each spelling the alias takes.
    QStringList forms = {
        "postgresql://quenpm:S3cretPW@/q_conc?host=/nonexistent-socket-dir",
        "POSTGRESQL://quenpm:S3cretPW@/q_conc?host=/nonexistent-socket-dir",
        "PostgreSQL://quenpm:S3cretPW@/q_conc?host=/nonexistent-socket-dir",
        "postgres://quenpm:S3cretPW@127.0.0.1:1/q_conc",
        "postgresql:///q_conc?host=/nonexistent-socket-dir&password=S3cretPW",
        "Postgres:///q_conc?password=S3cretPW&host=/nonexistent-socket-dir",
        "postgresql://quenpm:S3cr%40tPW@/q_conc?host=/nonexistent-socket-dir",
        "postgresql:///q_conc?host=/nonexistent-socket-dir&%70assword=S3cretPW",
    };
    // And the test server itself (its trust login takes any password).
    const QString server = QString::fromLocal8Bit(qgetenv("QUENPM_TEST_SERVER"));
    if (!server.isEmpty()) {
        forms << server + "&password=S3cretPW";
        forms << QString(server).replace("postgresql:///", "POSTGRESQL://quenpm:S3cretPW@/");
    }
    for (const QString& form : forms) {
        QList<CalcRun> runs;
        runs << Calc(form, {"--list-jobs"}, db.dir());
        runs << Calc(form, {"--job", "nosuch"}, db.dir());
        runs << Calc(form, {"--report", "crop-summary", "--job", "nosuch", "--pdf", db.dir() + "/x.pdf"}, db.dir());
        runs << Calc(db.dbPath(), {"--copy-database", form, db.dir() + "/copy.sqlite"}, db.dir());
        runs << Calc(db.dbPath(), {"--copy-database", db.dbPath(), form}, db.dir());
        for (const CalcRun& r : runs) {
            EXPECT_FALSE(r.out.contains("S3cr") || r.err.contains("S3cr"))
                << qPrintable(form) << ": " << r.out.toStdString() << r.err.toStdString();
            EXPECT_FALSE(r.err.isEmpty() && r.out.isEmpty()) << qPrintable(form);
        }
    }
}
