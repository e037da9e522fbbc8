/*
 * Pins down which callbacks a ClientDataSet runs, in what order, and when it stays silent. The
 * fixture is both test and observer: handlers attached in SetUp write data events to log, while
 * the DataSetObserver overrides write view notifications to views, so the two channels can be
 * checked apart. A test acts on ds and then compares take(), which also empties log; views has to
 * be cleared by hand. Row positions in views count from 0.
 */
#include "datasettestutil.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace datasettest;

namespace {

// Records every data event, field change and view notification in order.
class EventTest : public ::testing::Test, public DataSetObserver {
protected:
    void SetUp() override
    {
        ds.addField(QStringLiteral("IDUNICO"), ftAutoInc);
        ds.addField(QStringLiteral("ORDINE"), ftInteger);
        ds.addField(QStringLiteral("DOPPIO"), ftInteger);
        ds.createDataSet();
        // The rows go in before a handler or the observer is attached, so log and views start out
        // empty.
        addRow(ds, {{"ORDINE", 1}});
        addRow(ds, {{"ORDINE", 2}});
        ds.beforeInsert().attach([this](ClientDataSet &) { log << QStringLiteral("beforeInsert"); });
        ds.afterInsert().attach([this](ClientDataSet &) { log << QStringLiteral("afterInsert"); });
        ds.afterPost().attach([this](ClientDataSet &) { log << QStringLiteral("afterPost"); });
        ds.afterDelete().attach([this](ClientDataSet &) { log << QStringLiteral("afterDelete"); });
        ds.afterScroll().attach([this](ClientDataSet &) { log << QStringLiteral("afterScroll"); });
        ds.fieldByName(QStringLiteral("ORDINE")).onChange().attach([this](Field &f) {
            log << QStringLiteral("change %1=%2").arg(f.name(), f.asString());
        });
        ds.addObserver(this);
    }
    // Hands over the log and empties it, so an expectation covers just the events since the
    // previous call.
    QString take()
    {
        const QString s = log.join(u',');
        log.clear();
        return s;
    }

    void dataSetReset(ClientDataSet &) override { views << QStringLiteral("reset"); }
    void rowInserted(ClientDataSet &, int p) override { views << QStringLiteral("inserted %1").arg(p); }
    void rowRemoved(ClientDataSet &, int p) override { views << QStringLiteral("removed %1").arg(p); }
    void rowChanged(ClientDataSet &, int from, int to) override
    {
        views << QStringLiteral("changed %1>%2").arg(from).arg(to);
    }
    void currentChanged(ClientDataSet &) override { views << QStringLiteral("current"); }
    void fieldChanged(ClientDataSet &, Field &f) override { views << QStringLiteral("field ") + f.name(); }

    ClientDataSet ds;
    QStringList log;
    QStringList views;
};

TEST_F(EventTest, EventsFireInTheDocumentedOrder)
{
    ds.append();
    EXPECT_EQ(take(), QStringLiteral("beforeInsert,afterInsert,afterScroll"));
    ds.fieldByName(QStringLiteral("ORDINE")).setAsInteger(3);
    EXPECT_EQ(take(), QStringLiteral("change ORDINE=3"));
    ds.post();
    EXPECT_EQ(take(), QStringLiteral("afterPost"));
    // A pending edit is posted before the next insert starts.
    ds.edit();
    ds.fieldByName(QStringLiteral("ORDINE")).setAsInteger(4);
    ds.append();
    EXPECT_EQ(take(), QStringLiteral("change ORDINE=4,afterPost,beforeInsert,afterInsert,afterScroll"));
    // Giving up the insert runs none of the attached handlers, not even afterScroll.
    ds.cancel();
    EXPECT_EQ(take(), QString());
    ds.first();
    EXPECT_EQ(take(), QStringLiteral("afterScroll"));
    ds.remove();
    EXPECT_EQ(take(), QStringLiteral("afterDelete,afterScroll"));
    // Rows 2 and 4 are left and the cursor is on 2. The first next() moves to 4; the second finds
    // no row after it and sets eof() without a scroll, so two calls log one event.
    ds.next();
    ds.next();
    EXPECT_EQ(take(), QStringLiteral("afterScroll"));
    EXPECT_TRUE(ds.eof());
    ds.prior();
    EXPECT_EQ(take(), QStringLiteral("afterScroll"));
    ds.last();
    EXPECT_EQ(take(), QStringLiteral("afterScroll"));
}

TEST_F(EventTest, FieldChangeRunsOnEveryAssignmentAfterTheValueIsStored)
{
    ds.first();
    ds.edit();
    take();
    Field &ordine = ds.fieldByName(QStringLiteral("ORDINE"));
    // The row already holds 1, so both writes store the same value, yet neither is dropped as
    // unchanged. The handler logs f.asString(), which shows that the value is in place before it
    // runs.
    ordine.setAsInteger(1);
    ordine.setAsInteger(1);
    EXPECT_EQ(take(), QStringLiteral("change ORDINE=1,change ORDINE=1"));
    EXPECT_EQ(views.filter(QStringLiteral("field")).size(), 2);
}

TEST_F(EventTest, HandlerThatDetachesItselfWhileItWritesRunsOnce)
{
    ds.first();
    ds.edit();
    take();
    Field &ordine = ds.fieldByName(QStringLiteral("ORDINE"));
    int runs = 0;
    // Declared before the attach because the handler captures it by reference; it gets its value
    // when attach() returns, before a write can run the handler.
    Event<Field &>::Id id = 0;
    id = ordine.onChange().attach([&](Field &f) {
        ++runs;
        f.onChange().detach(id);
        f.setAsInteger(f.asInteger() * 10); // would recurse if it were still attached
        // Reads the value just written: 5 became 50, so DOPPIO gets 100.
        f.dataSet().fieldByName(QStringLiteral("DOPPIO")).setAsInteger(f.asInteger() * 2);
    });
    ordine.setAsInteger(5);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ordine.asInteger(), 50);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("DOPPIO")).asInteger(), 100);
    ordine.setAsInteger(6);
    EXPECT_EQ(runs, 1);
    // The same in a table event: the handler edits and posts the table it is called for.
    int posts = 0;
    Event<ClientDataSet &>::Id postId = 0;
    // The inner post() raises afterPost again, so the handler must detach itself first or it would
    // call itself without end. Its write takes DOPPIO from 100 to 1.
    postId = ds.afterPost().attach([&](ClientDataSet &d) {
        ++posts;
        d.afterPost().detach(postId);
        d.edit();
        d.fieldByName(QStringLiteral("DOPPIO")).setAsInteger(1);
        d.post();
    });
    ds.post();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("DOPPIO")).asInteger(), 1);
}

TEST_F(EventTest, NoHandlerRunsDuringALoad)
{
    const QByteArray packet = ds.saveToBytes(PacketFormat::Binary);
    take();
    ds.loadFromBytes(packet);
    EXPECT_EQ(take(), QString());
    EXPECT_EQ(ds.recordCount(), 2);
    // Handlers stay attached to the fields of the same layout.
    ds.edit();
    ds.fieldByName(QStringLiteral("ORDINE")).setAsInteger(8);
    EXPECT_EQ(take(), QStringLiteral("change ORDINE=8"));
}

TEST_F(EventTest, ViewsLearnWherePostedAndDeletedRowsAre)
{
    ds.setIndexFieldNames(QStringLiteral("ORDINE"));
    views.clear();
    // Rows 1 and 2 sort by ORDINE, so 0 lands at position 0. Raised to 9 it goes behind both and
    // reports 0>2, the old position and then the new one. The checks use contains() because other
    // notifications are mixed in.
    addRow(ds, {{"ORDINE", 0}});
    EXPECT_TRUE(views.contains(QStringLiteral("inserted 0")));
    views.clear();
    ds.edit();
    ds.fieldByName(QStringLiteral("ORDINE")).setAsInteger(9);
    ds.post();
    EXPECT_TRUE(views.contains(QStringLiteral("changed 0>2")));
    views.clear();
    ds.remove();
    EXPECT_TRUE(views.contains(QStringLiteral("removed 2")));
}

TEST_F(EventTest, DisabledControlsSilenceTheViewsButNotTheDataEvents)
{
    views.clear();
    ds.enableControls(); // not disabled: nothing happens
    EXPECT_TRUE(views.isEmpty());
    EXPECT_FALSE(ds.controlsDisabled());
    // Disables nest: two of them need two enables, and what the views missed comes back as a
    // single reset once the last one is undone. A surplus enable changes nothing.
    ds.disableControls();
    ds.disableControls();
    ds.first();
    ds.next();
    addRow(ds, {{"ORDINE", 5}});
    EXPECT_TRUE(views.isEmpty());
    EXPECT_EQ(take(),
        QStringLiteral("afterScroll,afterScroll,beforeInsert,afterInsert,afterScroll,change ORDINE=5,afterPost"));
    ds.enableControls();
    EXPECT_TRUE(ds.controlsDisabled());
    EXPECT_TRUE(views.isEmpty());
    ds.enableControls();
    EXPECT_FALSE(ds.controlsDisabled());
    EXPECT_EQ(views, QStringList {QStringLiteral("reset")});
    views.clear();
    ds.enableControls();
    EXPECT_TRUE(views.isEmpty());
    {
        // The guard holds the controls disabled until its scope ends, so the reset arrives at the
        // closing brace.
        DisableControlsGuard guard(ds);
        ds.first();
    }
    EXPECT_EQ(views, QStringList {QStringLiteral("reset")});
}

TEST_F(EventTest, PeekReadsAnotherRowWithoutMoving)
{
    ds.first();
    take();
    {
        // The position counts from 0, so 1 is the row with ORDINE 2. The fields read that row
        // while peek lives and the first row again afterwards, and neither step logs an event.
        ClientDataSet::Peek peek(ds, 1);
        EXPECT_EQ(ds.fieldByName(QStringLiteral("ORDINE")).asInteger(), 2);
    }
    EXPECT_EQ(ds.fieldByName(QStringLiteral("ORDINE")).asInteger(), 1);
    EXPECT_EQ(take(), QString());
}

} // namespace
