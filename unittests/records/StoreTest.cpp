// The SQLite store: what goes in comes back whole, a uuid is stored once,
// the history answers its filters, and a newer schema is refused untouched.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "TestRecords.h"
#include "records/Schema.h"
#include "records/Store.h"

using namespace records;
using records::fixture::makeRecord;
using records::fixture::RunShape;

namespace {

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

qint64 count(Store& store, const QString& sql)
{
    QSqlQuery q(store.database());
    return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
}

class StoreTest : public ::testing::Test {
protected:
    std::unique_ptr<Store> open()
    {
        QString why;
        auto s = Store::open(sqliteAt(path()), &why);
        EXPECT_TRUE(s) << qPrintable(why);
        return s;
    }
    QString path() const { return m_dir.filePath(QStringLiteral("Store/Records.db")); }
    QTemporaryDir m_dir;
};

TEST_F(StoreTest, ARunComesBackAsItWasSavedWithItsRowsQueryable)
{
    auto store = open();
    ASSERT_TRUE(store);
    RunShape shape;
    shape.failSecond = true;
    shape.verdict = QStringLiteral("FAIL");
    QJsonObject run = makeRecord(shape);
    run[QStringLiteral("extra")] = QStringLiteral("kept"); // keys beyond the contract survive
    ASSERT_EQ(store->save(run), Store::Saved::Stored);

    const auto back = store->record(run.value(QLatin1String("uuid")).toString());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, run);
    // The rows a person queries with sqlite3 agree with the document.
    EXPECT_EQ(count(*store, QStringLiteral("SELECT COUNT(*) FROM measurements")), 6);
    EXPECT_EQ(count(*store, QStringLiteral("SELECT COUNT(*) FROM measurements WHERE verdict = 'FAIL' AND ok = 0")), 1);
    EXPECT_EQ(count(*store, QStringLiteral("SELECT COUNT(*) FROM measurements WHERE value IS NULL")), 1);
    EXPECT_EQ(count(*store, QStringLiteral("SELECT sample_count FROM series")), 3000);
    EXPECT_EQ(count(*store, QStringLiteral("SELECT cycles_done FROM steps")), 3);
    QSqlQuery q(store->database());
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("wal"));
}

TEST_F(StoreTest, AUuidIsStoredOnceHoweverOftenItIsSaved)
{
    auto store = open();
    ASSERT_TRUE(store);
    const QJsonObject run = makeRecord();
    EXPECT_EQ(store->save(run, nullptr, true), Store::Saved::Stored);
    EXPECT_EQ(store->save(run, nullptr, true), Store::Saved::AlreadyThere);
    EXPECT_EQ(store->runCount(), 1);
    EXPECT_EQ(count(*store, QStringLiteral("SELECT COUNT(*) FROM measurements")), 6);
    EXPECT_EQ(store->pending(10), QStringList{run.value(QLatin1String("uuid")).toString()});
    ASSERT_TRUE(store->markSent(run.value(QLatin1String("uuid")).toString()));
    EXPECT_TRUE(store->pending(10).isEmpty());

    QJsonObject noUuid = makeRecord();
    noUuid.remove(QStringLiteral("uuid"));
    QString why;
    EXPECT_EQ(store->save(noUuid, &why), Store::Saved::Failed);
    EXPECT_EQ(store->runCount(), 1);
}

TEST_F(StoreTest, ALongRunKeepsItsLinesInAFileBesideTheDatabase)
{
    auto store = open();
    ASSERT_TRUE(store);
    RunShape shape;
    shape.cycles = 2;
    shape.extraLines = int(kLinesInFileAbove) + 10;
    const QJsonObject run = makeRecord(shape);
    ASSERT_EQ(store->save(run), Store::Saved::Stored);
    EXPECT_EQ(count(*store, QStringLiteral("SELECT COUNT(*) FROM lines WHERE file IS NOT NULL AND compressed IS NULL")), 1);
    EXPECT_EQ(QDir(path() + QStringLiteral(".lines")).entryList(QDir::Files).size(), 1);
    const auto back = store->record(run.value(QLatin1String("uuid")).toString());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, run);
}

TEST_F(StoreTest, HistoryAnswersEachFilterNewestFirst)
{
    auto store = open();
    ASSERT_TRUE(store);
    struct Run {
        const char* name;
        const char* section;
        const char* serial;
        const char* start;
        const char* verdict;
    };
    const Run runs[] = {
        {"Platen Test", "Platen", "SN1", "2026-11-01T10:00:00.000+00:00", "PASS"},
        {"Platen Test", "Platen", "SN2", "2026-12-01T10:00:00.000+01:00", "FAIL"},
        {"Tape Rewind Test", "Tape Rewind", "SN1", "2026-12-05T08:00:00.000-05:00", "PASS"},
        {"Platen Test", "Platen", "SN1", "2026-12-07T10:00:00.000+00:00", "ABORTED"},
    };
    QStringList uuids;
    for (const Run& r : runs) {
        RunShape s;
        s.name = QString::fromLatin1(r.name);
        s.section = QString::fromLatin1(r.section);
        s.serial = QString::fromLatin1(r.serial);
        s.start = QString::fromLatin1(r.start);
        s.verdict = QString::fromLatin1(r.verdict);
        const QJsonObject rec = makeRecord(s);
        uuids << rec.value(QLatin1String("uuid")).toString();
        ASSERT_EQ(store->save(rec), Store::Saved::Stored);
    }
    struct Case {
        const char* what;
        HistoryFilter filter;
        std::vector<int> expected; // indexes into runs, newest first
    };
    const Case cases[] = {
        {"all", {}, {3, 2, 1, 0}},
        {"by label", {QStringLiteral("platen test"), {}, {}, {}, 0}, {3, 1, 0}},
        {"by section", {QStringLiteral("TAPE REWIND"), {}, {}, {}, 0}, {2}},
        {"by serial", {{}, QStringLiteral("SN1"), {}, {}, 0}, {3, 2, 0}},
        // 09:00 UTC on 1 December: the +01:00 run began at 09:00 UTC too.
        {"since, across zones", {{}, {}, QDateTime::fromString(QStringLiteral("2026-12-01T09:00:00Z"), Qt::ISODate), {}, 0}, {3, 2, 1}},
        {"by verdict", {{}, {}, {}, QStringLiteral("fail"), 0}, {1}},
        {"limited", {{}, {}, {}, {}, 2}, {3, 2}},
        {"combined", {QStringLiteral("Platen"), QStringLiteral("SN1"), {}, QStringLiteral("PASS"), 0}, {0}},
    };
    for (const Case& c : cases) {
        const auto got = store->history(c.filter);
        ASSERT_TRUE(got) << c.what;
        QStringList ids;
        for (const QJsonObject& o : *got)
            ids << o.value(QLatin1String("uuid")).toString();
        QStringList want;
        for (int i : c.expected)
            want << uuids[i];
        EXPECT_EQ(ids, want) << c.what;
    }
    const auto all = store->history({});
    ASSERT_TRUE(all && !all->isEmpty());
    EXPECT_EQ(all->front().value(QLatin1String("measurementCount")).toInt(), 6);
    EXPECT_EQ(all->front().value(QLatin1String("section")).toString(), QStringLiteral("Platen"));
}

TEST_F(StoreTest, ADatabaseOfANewerSchemaIsRefusedAndLeftAlone)
{
    {
        auto store = open();
        ASSERT_TRUE(store);
        ASSERT_EQ(store->save(makeRecord()), Store::Saved::Stored);
        QSqlQuery q(store->database());
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE schema_version SET version = %1").arg(kSchemaVersion + 1)));
        // Back to a single file, as another program would leave it.
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")));
    }
    const QByteArray before = fileHash(path());
    ASSERT_FALSE(before.isEmpty());
    QString why;
    EXPECT_FALSE(Store::open(sqliteAt(path()), &why));
    EXPECT_TRUE(why.contains(QLatin1String("newer schema"))) << qPrintable(why);
    EXPECT_EQ(fileHash(path()), before);
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral("-wal")));
}

} // namespace

namespace {

TEST(LocationTest, ServerUrlsAreReadAsLibpqReadsThem)
{
    struct Case {
        const char* url;
        bool ok;
        const char* host;
        int port;
        const char* user;
        const char* password;
        const char* db;
    };
    const Case cases[] = {
        {"postgresql://station:s%40cret@records-host:6543/records", true, "records-host", 6543, "station", "s@cret", "records"},
        {"postgres://station@10.0.0.5/line1", true, "10.0.0.5", 5432, "station", "", "line1"},
        {"postgresql://diag@%2Ftmp%2Fpg:5433/records", true, "/tmp/pg", 5433, "diag", "", "records"},
        {"postgresql://diag@:5434/records?host=/run/pg", true, "/run/pg", 5434, "diag", "", "records"},
        {"postgresql://diag@/records", true, "/var/run/postgresql", 5432, "diag", "", "records"},
        {"postgresql://diag@host", false, "", 0, "", "", ""},   // no database
        {"mysql://diag@host/records", false, "", 0, "", "", ""}, // not ours
    };
    for (const Case& c : cases) {
        Location l;
        QString why;
        ASSERT_EQ(parseServerUrl(QString::fromLatin1(c.url), l, &why), c.ok) << c.url << ": " << qPrintable(why);
        if (!c.ok) {
            EXPECT_FALSE(why.isEmpty());
            continue;
        }
        EXPECT_TRUE(l.isServer());
        EXPECT_EQ(l.host, QString::fromLatin1(c.host)) << c.url;
        EXPECT_EQ(l.port, c.port) << c.url;
        EXPECT_EQ(l.user, QString::fromLatin1(c.user)) << c.url;
        EXPECT_EQ(l.password, QString::fromLatin1(c.password)) << c.url;
        EXPECT_EQ(l.database, QString::fromLatin1(c.db)) << c.url;
        EXPECT_FALSE(l.describe().contains(QLatin1String("cret"))) << "the password stays out of messages";
    }
}

} // namespace
