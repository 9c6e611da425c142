/*
 * Tests the reactive kit. Signals deliver next, error and completed to subscriptions that end with
 * their context object or on dispose. Commands run a work function that returns a signal, and
 * widgets' signals and properties can be bound to signals and commands. Time only moves through
 * Clock::advance, so work queued with MainQueue::after runs only when a test advances the clock.
 * That is how delayedEcho keeps its command executing for as long as a test needs. Model is a
 * small Observable whose set notifies observers, and Recorder turns events into text so their
 * order compares as one list.
 */
#include "platform/kits/KitsTestSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/kits/reactive/Command.h"
#include "platform/kits/reactive/Reactive.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

using namespace platform;

namespace {

// Records every event of a subscription as a short text.
struct Recorder
{
    QStringList events;
    // Each next value is recorded as "next:" plus its string form.
    Subscriber::NextHandler next() { return [this](const QVariant &v) { events << "next:" + v.toString(); }; }
    Subscriber::ErrorHandler error() { return [this](const Error &e) { events << QStringLiteral("error:%1").arg(e.code()); }; }
    Subscriber::CompletedHandler completed() { return [this] { events << "completed"; }; }
    // Passes all three handlers; the subscription ends when context is destroyed or the returned
    // Subscriber is disposed.
    Subscriber subscribe(const Signal &signal, QObject *context) { return signal.subscribe(context, next(), error(), completed()); }
};

// A command whose work answers its input after one second of clock time, or fails for "fail".
Command *delayedEcho(QObject *parent, int *started)
{
    // started counts calls of the work function, so a refused execute (no call) can be told from
    // one that ran.
    return new Command([started](const QVariant &input) {
        ++*started;
        return Signal([input](const Subscriber &s) {
            // Nothing is sent until a test advances the clock by one second, so the command stays
            // executing meanwhile.
            MainQueue::after(1, [s, input] {
                if (input.toString() == QLatin1String("fail")) {
                    // Code 42 and userInfo "msg" = "bad" are what the error test checks on
                    // arrival.
                    s.sendError(Error(QString(), 42, {{"msg", "bad"}}));
                } else {
                    s.sendNext(input);
                    s.sendCompleted();
                }
            });
        });
    }, parent);
}

// Minimal Observable for observation tests: set stores first and then notifies, so a valueForKey
// read during didSetValue already sees the new value.
class Model : public Observable
{
public:
    // Returns an invalid QVariant for a key that was never set.
    QVariant valueForKey(const QString &key) const override { return m_values.value(key); }
    void set(const QString &key, const QVariant &value)
    {
        m_values[key] = value;
        didSetValue(key, value);
    }

private:
    QVariantMap m_values;
};

} // namespace

TEST(Command, DeliversOneExecutionInOrderAndRefusesASecondWhileRunning)
{
    QObject owner;
    int started = 0;
    Command *command = delayedEcho(&owner, &started);
    QList<bool> executing;
    // The expected list starts with false, which shows that observing sends the current value on
    // subscribe, before any execution.
    observeSignal(command, "executing").subscribe(&owner, [&](const QVariant &v) { executing << v.toBool(); });

    Recorder first;
    // Starts true, so a false can only come from the completion handler having run.
    bool executingAtCompletion = true;
    command->execute("a").subscribe(&owner, first.next(), first.error(), [&] {
        first.events << "completed";
        executingAtCompletion = command->isExecuting();
    });
    EXPECT_TRUE(command->isExecuting());
    EXPECT_FALSE(command->isEnabled());

    Error refusal;
    // Only an error handler is given: a refusal arrives as an error, and the work function is not
    // called.
    command->execute("b").subscribe(&owner, {}, [&](const Error &e) { refusal = e; });
    EXPECT_TRUE(Command::isNotEnabledError(refusal));
    EXPECT_EQ(started, 1) << "a refused execution must not start the work";

    Clock::advance(1);
    EXPECT_EQ(first.events, QStringList({"next:a", "completed"}));
    EXPECT_FALSE(executingAtCompletion) << "a completion handler may execute again";
    // false at subscribe, true while "a" runs, false when it ends; the refused "b" adds no change.
    EXPECT_EQ(executing, QList<bool>({false, true, false}));

    Recorder late; // subscribing after the end replays the execution
    late.subscribe(command->execute("c"), &owner);
    Clock::advance(1);
    EXPECT_EQ(late.events, QStringList({"next:c", "completed"}));
    // "c" started the work a second time, so started reaches 2.
    EXPECT_EQ(started, 2);
}

TEST(Command, ErrorEndsTheExecutionWithoutCompletionAndIsNotARefusal)
{
    QObject owner;
    int started = 0;
    Command *command = delayedEcho(&owner, &started);
    Recorder recorder;
    Error received;
    // The error handler records its own entry, so a completion after an error would show up as an
    // extra "completed".
    command->execute("fail").subscribe(&owner, recorder.next(), [&](const Error &e) {
        received = e;
        recorder.events << "error";
    }, recorder.completed());
    Clock::advance(1);
    EXPECT_EQ(recorder.events, QStringList({"error"}));
    EXPECT_EQ(received.code(), 42);
    EXPECT_EQ(received.userInfo().value("msg").toString(), "bad");
    // A failure of the work is a plain error, not the refusal that a second execute gets.
    EXPECT_FALSE(Command::isNotEnabledError(received));
    // An error ends the execution as well, so the command is enabled again.
    EXPECT_TRUE(command->isEnabled());
}

TEST(Command, EmptyWorkCompletesAtOnce)
{
    QObject owner;
    // The work returns a signal that only completes.
    Command command([](const QVariant &) { return Signal::empty(); });
    Recorder recorder;
    recorder.subscribe(command.execute(), &owner);
    // Completed arrives during execute itself, without advancing the clock.
    EXPECT_EQ(recorder.events, QStringList({"completed"}));
    EXPECT_FALSE(command.isExecuting());
}

TEST(Signal, EventsSentOnAnotherThreadArriveOnTheMainThread)
{
    QObject owner;
    std::thread worker;
    // The test relies on subscribe calling this function at once: worker must hold a thread before
    // join below.
    const Signal background([&worker](const Subscriber &s) {
        worker = std::thread([s] {
            s.sendNext(1);
            s.sendNext(2);
            s.sendCompleted();
        });
    });
    QStringList events;
    bool allOnMain = true;
    // The &= means one delivery off the main thread leaves allOnMain false.
    auto onMain = [&] { allOnMain &= QThread::currentThread() == qApp->thread(); };
    background.subscribe(&owner, [&](const QVariant &v) { onMain(); events << v.toString(); }, {},
                         [&] { onMain(); events << "completed"; });
    // After the join every send has happened, and the wait covers only their delivery to the main
    // thread.
    worker.join();
    ASSERT_TRUE(kitstest::waitUntil([&] { return events.size() == 3; }));
    EXPECT_EQ(events, QStringList({"1", "2", "completed"}));
    EXPECT_TRUE(allOnMain);
}

TEST(Signal, SubscriptionEndsWithItsContextOrDispose)
{
    Model model;
    model.set("name", "a");
    QStringList seen;
    auto context = std::make_unique<QObject>();
    observeSignal(&model, "name").subscribe(context.get(), [&](const QVariant &v) { seen << v.toString(); });
    QObject other;
    // Keeps the Subscriber so that this subscription can be disposed, while the first one ends
    // with its context.
    const Subscriber disposed = observeSignal(&model, "name").subscribe(&other, [&](const QVariant &v) { seen << "x" + v.toString(); });
    disposed.dispose();
    model.set("name", "b");
    context.reset();
    model.set("name", "c");
    // "a" and "xa" are the values sent on subscribe. Dispose stops the second subscription before
    // "b", resetting the context stops the first before "c", and "c" reaches nobody.
    EXPECT_EQ(seen, QStringList({"a", "xa", "b"}));
}

TEST(Reactive, TextAndTapSignalsOfWidgets)
{
    QLineEdit field;
    field.setText("start");
    QStringList texts;
    textSignal(&field, &QLineEdit::textChanged).subscribe(&field, [&](const QVariant &v) { texts << v.toString(); });
    field.setText("typed");
    // The text signal sends the current text on subscribe, then one value per change.
    EXPECT_EQ(texts, QStringList({"start", "typed"}));

    QPushButton button;
    QList<QObject *> taps;
    controlEvents(&button, &QPushButton::clicked).subscribe(&button, [&](const QVariant &v) { taps << v.value<QObject *>(); });
    button.click();
    EXPECT_EQ(taps, QList<QObject *>({&button})) << "a tap sends the button itself";
    QList<bool> checked;
    // Subscribed after the first click, so only the second click is recorded. By then the button
    // is checkable, and clicked's first argument, checked, is true.
    signalFor(&button, &QPushButton::clicked).subscribe(&button, [&](const QVariant &v) { checked << v.toBool(); });
    button.setCheckable(true);
    button.click();
    EXPECT_EQ(checked, QList<bool>({true})) << "a signal's first argument";
}

TEST(Reactive, CombinedObservationsBoundToAProperty)
{
    Model account, password;
    account.set("text", "");
    password.set("text", "pw");
    QPushButton button;
    // Returns false if any source's text is empty, true otherwise.
    const auto nonEmpty = [](const QVariantList &values) {
        for (const QVariant &v : values)
            if (v.toString().isEmpty())
                return QVariant(false);
        return QVariant(true);
    };
    // Emits nothing until every source has reported once, then one value per change of any source.
    const Signal enabled = Signal::combineLatest({observeSignal(&account, "text"), observeSignal(&password, "text")}, nonEmpty);
    QList<bool> seen;
    enabled.subscribe(&button, [&](const QVariant &v) { seen << v.toBool(); });
    // Empty account text makes the first combined value false, which the binding applies to the
    // button at once.
    bindProperty(enabled, &button, "enabled");
    EXPECT_FALSE(button.isEnabled());
    account.set("text", "user");
    EXPECT_TRUE(button.isEnabled());
    password.set("text", "");
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(seen, QList<bool>({false, true, false})) << "one value once all sources reported, then one per change";
}

TEST(Reactive, ButtonBoundToCommandExecutesOnTapAndFollowsItsState)
{
    QObject owner;
    int started = 0;
    Command *command = delayedEcho(&owner, &started);
    QPushButton button;
    // The button's enabled state follows the command's: it goes disabled while an execution runs.
    bindCommand(&button, &QPushButton::clicked, command);
    EXPECT_TRUE(button.isEnabled());
    button.click();
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(button.isEnabled());
    button.click(); // a disabled button does not tap
    EXPECT_EQ(started, 1);
    // After one second the echo completes, the command is enabled again, and so is the button.
    Clock::advance(1);
    EXPECT_TRUE(button.isEnabled());
}
