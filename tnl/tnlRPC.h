// Remote procedure calls: an RPCEvent carries the arguments of one method
// call and, on arrival, runs that method on the receiving connection; a
// NetObjectRPCEvent aims the call at one replicated object instead, named on
// the wire by its ghost index on that connection.
//
// Declaring a call named name on a class:
//
//   in the class body, in a public section:
//       TNL_DECLARE_RPC(rpcSetName, (StringPtr name, RangedU32<0, 9> team));
//   which declares
//       virtual NetEvent *rpcSetName_newEvent(...); // builds the event, does not post it
//       virtual void rpcSetName_handler(...);       // runs on the receiving side
//       void rpcSetName(...);                       // builds and posts the event
//   A class that implements these three for an interface declaring them
//   declares the call with TNL_DECLARE_RPC_OVERRIDE instead.
//
//   in one source file, in the class's namespace, followed by the handler body:
//       TNL_IMPLEMENT_RPC(GameConnection, rpcSetName, (StringPtr name, RangedU32<0, 9> team),
//                         (name, team), TNL::NetClassGroupGameMask, OrderedGuaranteed,
//                         DirClientToServer, 0)
//       { ... }
//
// A call on a connection (a class derived from EventConnection) registers the
// event class RPC_<Class>_<name>; its sender does nothing unless
// EventConnection::isRpcSendAllowed, and otherwise posts the event with
// EventConnection::postEvent. A call on an object (a class derived from
// NetObject) uses TNL_IMPLEMENT_NETOBJECT_RPC with an object call direction
// (ObjectCallToGhosts or ObjectCallToServer) in place of the event
// direction, registers RPCEV_<Class>_<name>, and its sender hands the event
// to NetObject::postRpc. The guarantee type and the directions are given by
// their bare enumerator names; the class name must be unqualified. Argument
// forms are those of tnlRPCArgs.h.
#pragma once

#include "tnl/tnlNetBase.h"
#include "tnl/tnlNetEvent.h"
#include "tnl/tnlObject.h"
#include "tnl/tnlRPCArgs.h"
#include "tnl/tnlTypes.h"

#include <string>
#include <tuple>
#include <type_traits>

namespace TNL
{

class NetObject;

// The argument pack of one call.
class Functor
{
  public:
    Functor() = default;
    virtual ~Functor() = default;
    Functor(const Functor &) = delete;
    Functor &operator=(const Functor &) = delete;

    virtual void read(BitStream *stream) = 0;
    virtual void write(BitStream *stream) = 0;
    // Appends a blank and the text of each argument (describeRpcArg).
    virtual void describe(std::string &text) const = 0;
    // Calls the handler on object; does nothing when object is not of the
    // declaring class.
    virtual void dispatch(Object *object) = 0;
};

template <class Method> class FunctorDecl;

// The arguments of a handler of Owner taking Args, one stored value per
// argument, read and written in declaration order.
template <class Owner, class... Args> class FunctorDecl<void (Owner::*)(Args...)> : public Functor
{
  public:
    using Method = void (Owner::*)(Args...);

    explicit FunctorDecl(Method handler) : mHandler(handler) {}

    void set(Args... args) { mArgs = Storage(args...); }

    void read(BitStream *stream) override
    {
        std::apply([stream](auto &...arg) { (readRpcArg(stream, arg), ...); }, mArgs);
    }

    void write(BitStream *stream) override
    {
        std::apply([stream](const auto &...arg) { (writeRpcArg(stream, arg), ...); }, mArgs);
    }

    void describe(std::string &text) const override
    {
        std::apply([&text](const auto &...arg) { ((text += ' ', text += describeRpcArgOrMark(arg)), ...); },
                   mArgs);
    }

    // The handler gets copies of the stored values (a RefPtr argument takes
    // one more reference for the call), so it may keep or change them.
    void dispatch(Object *object) override
    {
        Owner *owner = dynamic_cast<Owner *>(object);
        if (!owner) return;
        std::apply([this, owner](const auto &...arg) { (owner->*mHandler)(arg...); }, mArgs);
    }

  private:
    using Storage = std::tuple<std::decay_t<Args>...>;

    Method mHandler;
    Storage mArgs;
};

class RPCEvent : public NetEvent
{
  public:
    RPCEvent(GuaranteeType guaranteeType, EventDirection direction);

    void pack(EventConnection *connection, BitStream *stream) override;
    void unpack(EventConnection *connection, BitStream *stream) override;
    // Dispatches the call on the connection when matchesOwnerClass accepts it.
    void process(EventConnection *connection) override;

    // True when object is an instance of the class that declared the call.
    virtual bool matchesOwnerClass(Object *object) = 0;
    // The arguments as text, each after a blank (Functor::describe).
    std::string describeArguments() const;

  protected:
    // The argument pack held inside the concrete event.
    Functor *mFunctor = nullptr;
};

class NetObjectRPCEvent : public RPCEvent
{
  public:
    // Which way an object call travels. It is fixed by the declaration, so
    // it is not sent: the receiver checks that its own role fits.
    enum ObjectCallDirection : S32
    {
        ObjectCallToGhosts = 1, // a server object to its ghosts
        ObjectCallToServer = 2, // a ghost to its server object
    };

    // The event direction of an object call is always DirAny.
    NetObjectRPCEvent(NetObject *target, GuaranteeType guaranteeType, ObjectCallDirection direction);

    // A flag: whether the target is ghosted on the connection; when it is,
    // its 18-bit ghost index and the arguments follow.
    void pack(EventConnection *connection, BitStream *stream) override;
    // Reads nothing and sets the connection error text "Invalid Packet." when
    // the call arrives on a connection of the wrong role. The target is
    // resolved from the index; it may be null.
    void unpack(EventConnection *connection, BitStream *stream) override;
    // Dispatches the call on the target when it is set and of the declaring
    // class, with NetObject::currentRpcConnection naming this connection.
    void process(EventConnection *connection) override;

    NetObject *getTarget() const { return mDestObject; }
    ObjectCallDirection getObjectCallDirection() const { return mObjectCallDirection; }

  protected:
    SafePtr<NetObject> mDestObject;
    ObjectCallDirection mObjectCallDirection;
};

} // namespace TNL

#define TNL_DECLARE_RPC(name, args)                                                                          \
    virtual ::TNL::NetEvent *name##_newEvent args;                                                           \
    virtual void name##_handler args;                                                                        \
    void name args

#define TNL_DECLARE_RPC_OVERRIDE(name, args)                                                                 \
    ::TNL::NetEvent *name##_newEvent args override;                                                          \
    void name##_handler args override;                                                                       \
    void name args override

// The parts shared by both kinds of call: the argument pack bound to the
// handler, the owner test and the registration.
#define TNL_RPC_EVENT_BODY(eventClass, className, name)                                                      \
  public:                                                                                                    \
    ::TNL::FunctorDecl<decltype(&className::name##_handler)> mFunctorDecl{&className::name##_handler};       \
    bool matchesOwnerClass(::TNL::Object *object) override                                                   \
    {                                                                                                        \
        return dynamic_cast<className *>(object) != nullptr;                                                 \
    }                                                                                                        \
    TNL_DECLARE_CLASS(eventClass)

#define TNL_IMPLEMENT_RPC(className, name, args, argNames, groupMask, guaranteeType, direction, version)     \
    class RPC_##className##_##name : public ::TNL::RPCEvent                                                  \
    {                                                                                                        \
        TNL_RPC_EVENT_BODY(RPC_##className##_##name, className, name);                                       \
        RPC_##className##_##name()                                                                           \
            : ::TNL::RPCEvent(::TNL::NetEvent::guaranteeType, ::TNL::NetEvent::direction)                    \
        {                                                                                                    \
            mFunctor = &mFunctorDecl;                                                                        \
        }                                                                                                    \
    };                                                                                                       \
    TNL_IMPLEMENT_NETEVENT(RPC_##className##_##name, groupMask, version)                                     \
    void className::name args                                                                                \
    {                                                                                                        \
        if (!isRpcSendAllowed()) return;                                                                     \
        /* Held here so that an event the connection refuses is deleted. */                                  \
        ::TNL::RefPtr<::TNL::NetEvent> event = name##_newEvent argNames;                                     \
        postEvent(event);                                                                                    \
    }                                                                                                        \
    ::TNL::NetEvent *className::name##_newEvent args                                                         \
    {                                                                                                        \
        auto *event = new RPC_##className##_##name;                                                          \
        event->mFunctorDecl.set argNames;                                                                    \
        return event;                                                                                        \
    }                                                                                                        \
    void className::name##_handler args

#define TNL_IMPLEMENT_NETOBJECT_RPC(className, name, args, argNames, groupMask, guaranteeType, direction,    \
                                    version)                                                                 \
    class RPCEV_##className##_##name : public ::TNL::NetObjectRPCEvent                                       \
    {                                                                                                        \
        TNL_RPC_EVENT_BODY(RPCEV_##className##_##name, className, name);                                     \
        explicit RPCEV_##className##_##name(::TNL::NetObject *target = nullptr)                              \
            : ::TNL::NetObjectRPCEvent(target, ::TNL::NetEvent::guaranteeType,                               \
                                       ::TNL::NetObjectRPCEvent::direction)                                  \
        {                                                                                                    \
            mFunctor = &mFunctorDecl;                                                                        \
        }                                                                                                    \
    };                                                                                                       \
    TNL_IMPLEMENT_NETEVENT(RPCEV_##className##_##name, groupMask, version)                                   \
    void className::name args                                                                                \
    {                                                                                                        \
        postRpc(name##_newEvent argNames);                                                                   \
    }                                                                                                        \
    ::TNL::NetEvent *className::name##_newEvent args                                                         \
    {                                                                                                        \
        auto *event = new RPCEV_##className##_##name(this);                                                  \
        event->mFunctorDecl.set argNames;                                                                    \
        return event;                                                                                        \
    }                                                                                                        \
    void className::name##_handler args
