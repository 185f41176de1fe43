// TDde: the client end of a DDE conversation with a window of this process
// (a program that serves itself, or a server window and a client window of
// one program). The server end is TWindow's DdeInitiate and DdeExecute.
//
// New makes the three names global atoms and puts the object on the
// module's list. Activate broadcasts WM_DDE_INITIATE from the application
// window (GETWNDAPP), each window given a time limit; the first server that
// acknowledges becomes the newest TDde's oWndServer (a TWindow standing for
// the server's window) and the conversation is active. Execute posts a
// command block and keeps messages flowing until the server acknowledges
// it, the loop sees WM_QUIT or execute_timeout_ms passes on the tick clock;
// it answers .T. only for a positive acknowledgement. The command block is
// freed by its acknowledgement (which may come after Execute has stopped
// waiting) or by the end of the conversation, whichever is first. Without
// a server Execute shows "DDE Object not properly initialized!" through
// MSGALERT (while it is registered) and answers .F.
//
// End posts WM_DDE_TERMINATE when the conversation is active, evaluates bEnd
// once, deletes the atoms once, and takes the object off the list.
//
// DDEACK( hWndServer, nLParam ): the acknowledgement of a command block a
// TDde posted to that very server completes that Execute; during the
// broadcast an acknowledgement takes the server. DDETERMINATE( hWndPartner,
// [hWnd] ) for a WM_DDE_TERMINATE that reached hWnd (default the
// application window): the answer to a terminate we posted ends the matter;
// a partner's terminate of a conversation we know is answered once (and
// ends the TDde talking to it); a terminate of no conversation is not
// answered.
#pragma once

#include "runtime/class_data.h"
#include "runtime/object.h"
#include "runtime/value.h"
#include "source/classes/options.h"

#include <win32/windows.h>

#include <cstddef>
#include <vector>

namespace kestrel {

// Instance data in declaration order: X(name, initial, type).
#define KESTREL_TDDE_DATA(X)                                                                       \
    X(nService, rt::Value(), 0)                                                                    \
    X(nTopic, rt::Value(), 0)                                                                      \
    X(nItem, rt::Value(), 0)                                                                       \
    X(bAction, rt::Value(), 0)                                                                     \
    X(bEnd, rt::Value(), 0)                                                                        \
    X(oWndServer, rt::Value(), 0)                                                                  \
    X(lActive, rt::Value(false), 'L')

// New's parameters in order: X(type, name), types of options.h.
#define KESTREL_TDDE_NEW_PARAMS(X)                                                                 \
    X(String, cService)                                                                            \
    X(String, cTopic)                                                                              \
    X(String, cItem)                                                                               \
    X(Value, bAction)                                                                              \
    X(Value, bEnd)

class TDde : public rt::Object {
public:
    explicit TDde(rt::Class& cls) : rt::Object(cls) {}
    static rt::Class& klass();

    // TDde():New( cService, cTopic, cItem, bAction, bEnd )
    static rt::Ref<TDde> make(rt::Args args = {});
    KESTREL_OPTIONS(NewOptions, KESTREL_TDDE_NEW_PARAMS);
    static rt::Ref<TDde> make(const NewOptions& o) { return make(o.args()); }

    virtual rt::Value New(rt::Args args);
    virtual rt::Value Activate(rt::Args args);
    virtual rt::Value Execute(rt::Args args);
    virtual rt::Value End(rt::Args args);

    // The server's window, null without one.
    HWND server() const;

    enum Slot : std::size_t { KESTREL_DATA_SLOTS(KESTREL_TDDE_DATA) };

private:
    friend void dde_ack(HWND server, LPARAM lp);
    friend void dde_terminate(HWND partner, HWND self);

    rt::Value& member(Slot s) { return slot(base_ + s); }
    const rt::Value& member(Slot s) const { return slot(base_ + s); }

    // Ends the conversation; `post` says whether a terminate goes out.
    void finish(bool post);

    static inline std::size_t base_ = 0;
};

void dde_ack(HWND server, LPARAM lp);
// A null `self` is the application window.
void dde_terminate(HWND partner, HWND self);

// The conversation states.
inline constexpr int kDdeIdle = 0;
inline constexpr int kDdeInitiateSent = 992;
inline constexpr int kDdeExecutePosted = 1000;
inline constexpr int kDdeAcknowledged = 996;

struct DdeLink {
    HWND client = nullptr;
    HWND server = nullptr;
    bool operator==(const DdeLink&) const = default;
};

struct DdeExecution {
    HWND server = nullptr;
    HGLOBAL block = nullptr;
    bool done = false;
    bool positive = false;
    bool abandoned = false; // its Execute stopped waiting
};

struct DdeState {
    std::vector<rt::Value> objects; // live TDde objects, in creation order
    int state = kDdeIdle;
    HWND initiating = nullptr;            // the client of the broadcast in progress
    std::vector<DdeLink> conversations;   // acknowledged initiates
    std::vector<DdeLink> terminating;     // {from, to}: our terminates not yet answered
    std::vector<DdeExecution> executions; // command blocks posted, not yet acknowledged
    DWORD execute_timeout_ms = 5000;
    UINT initiate_timeout_ms = 1000; // per window of the broadcast
    void reset();
};
DdeState& dde_state();

} // namespace kestrel
