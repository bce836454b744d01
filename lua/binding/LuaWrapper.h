// How program objects appear in Lua. An object is a full userdata that points
// to a proxy record, in every script context (an editor plugin's objects
// die on an undo while the plugin's userdata wait for collection); the
// record holds a defunct flag that the object's destructor sets, so a
// script that keeps an object after the program deleted it gets nil from
// every method. Lua never deletes an object the program owns: collecting the
// userdata frees the proxy record only. The one exception is an object a
// script made with "new" and never handed to the program (a game object that
// was never added): it dies with its userdata.
//
// Each object has one userdata while scripts reference it (a weak cache keyed
// by the object's address as its root class), whatever class it is pushed
// as. Fields a script assigns to an object live in its userdata and die with
// it; they shadow methods of the same name.
//
// A Lua-visible class T declares (VYN_LUA_DECLARE_CLASS(T)):
//   static const char *const luaClassName;
//   static const LuaMethod<T> luaMethods[];        // ends with {nullptr, nullptr}
//   static const LuaFunctionProfile luaArgs[];     // ends with a null name
//   void setProxyFlag(U8 *flag);                   // where its destructor writes 1
// and is registered once with VYN_LUA_CLASS(T) or VYN_LUA_SUBCLASS(T, Parent).
// Scripts may build it with "new" when it has a constructor taking the Lua
// state (reading its arguments from the stack) and a canBeDeletedByLua test;
// otherwise "new" raises. Main thread only.
#pragma once

#include "lua/binding/LuaArgs.h"
#include "lua/binding/LuaClassRegistry.h"
#include "lua/binding/LuaValues.h"
#include "tnl/tnlTypes.h"

#include "lauxlib.h"
#include "lua.h"

#include <concepts>
#include <type_traits>

namespace Vyn
{

using TNL::U8;

// What a script's userdata points to while the program owns the object.
struct LuaProxy
{
    U8 defunct = 0; // set to 1 by the object's destructor
    void *object = nullptr;
};

// The per-class data of the binding; process-wide and trivially destructible,
// so it outlives any late collection at exit.
struct LuaClassBinding
{
    const char *className;
    // Set by the extension: the parent class and the cast of an object
    // pointer of this class to one of the parent.
    const LuaClassBinding *parent;
    void *(*castToParent)(void *object);
    void *(*allocate)(lua_State *L); // for "new"; throws when scripts may not build the class
    void (*deallocate)(void *object); // a script-made object nothing else took over
    void (*setProxyFlag)(void *object, U8 *flag);
};

// The block of an object's userdata.
struct LuaUserdata
{
    void *pointer; // the LuaProxy, or the object itself; null once collected
    const LuaClassBinding *binding; // the class it was made as
    void *key;                      // the object's address as its root class
    bool usingProxy;
    bool madeByScript;
};

// The object the userdata stands for; null once it is dead or collected.
inline void *objectOfUserdata(const LuaUserdata *userdata)
{
    if (!userdata->pointer) return nullptr;
    if (!userdata->usingProxy) return userdata->pointer;
    const auto *proxy = static_cast<const LuaProxy *>(userdata->pointer);
    return proxy->defunct ? nullptr : proxy->object;
}

// A Lua method: the native function gets its arguments from stack position 1
// (the object has left the frame first) and returns its result count.
template <class T> struct LuaMethod
{
    const char *name;
    S32 (T::*method)(lua_State *L);
};

inline constexpr const char *LuaAbstractClassMessage = "Illegal attempt to instantiate abstract class!";
inline constexpr const char *LuaNotInstantiableMessage =
    "Illegal attempt to instantiate a non-instantiable class!";

template <class T>
concept LuaConstructible = std::is_constructible_v<T, lua_State *> && requires(const T &object) {
    { object.canBeDeletedByLua() } -> std::convertible_to<bool>;
};

template <class T> void *allocateLuaObject(lua_State *L)
{
    if constexpr (LuaConstructible<T>)
        return new T(L);
    else if constexpr (std::is_abstract_v<T>)
        throw LuaException(LuaAbstractClassMessage);
    else
        throw LuaException(LuaNotInstantiableMessage);
}

template <class T> void deallocateLuaObject(void *object)
{
    if constexpr (LuaConstructible<T>)
    {
        T *typed = static_cast<T *>(object);
        if (typed->canBeDeletedByLua()) delete typed;
    }
}

template <class T> LuaClassBinding &luaBindingOf()
{
    // Only constants in the initialiser, so every translation unit
    // initialises the shared variable the same (static) way; the name,
    // defined in the class's own source file, is set when asked for.
    static LuaClassBinding binding = {
        nullptr,
        nullptr,
        nullptr,
        &allocateLuaObject<T>,
        &deallocateLuaObject<T>,
        [](void *object, U8 *flag) { static_cast<T *>(object)->setProxyFlag(flag); },
    };
    binding.className = T::luaClassName;
    return binding;
}

// ---- Untyped core (LuaWrapper.cpp) ----

// The "LuaWrapper" registry tables; once per state, before any class.
void initLuaWrapperRegistry(lua_State *L);
// Creates the class's tables, metatable and class table (with "new"); with
// global the class table becomes the global of the class name. Leaves the
// metatable on the stack for the methods.
void beginLuaClassRegistration(lua_State *L, const LuaClassBinding &binding, lua_CFunction constructor,
                               bool global);
// The extension's work once the cast is set: method inheritance, the shared
// cache, "__extends".
void linkLuaClassToParent(lua_State *L, const LuaClassBinding &child, const LuaClassBinding &parent);

void pushWrappedObject(lua_State *L, const LuaClassBinding &binding, void *object, bool madeByScript);
// The object as the class of binding; null for another value, an object of
// a class not derived from it (any other class when strict), or a dead one.
void *toWrappedObject(lua_State *L, S32 index, const LuaClassBinding &binding, bool strict);
bool isWrappedObject(lua_State *L, S32 index, const LuaClassBinding &binding, bool strict);
// As toWrappedObject (not strict); any value but an object of the class or
// below raises the Lua argument error. bindingsIndex: where the method
// thunk keeps the table of class metatables, 0 to look it up.
void *checkWrappedObject(lua_State *L, S32 index, const LuaClassBinding &binding, S32 bindingsIndex = 0);
// The registry's table of class metatables (for the thunks' upvalue).
void pushLuaBindingsTable(lua_State *L);
// Whether the value is an object of the named class or a class below it.
bool isLuaObjectOfClass(lua_State *L, S32 index, const char *className);
bool holdWrappedObject(lua_State *L, const LuaClassBinding &binding, void *object);
void releaseWrappedObject(lua_State *L, S32 index);
// Live proxy records (every state); for leak checks.
S32 getLuaProxyCount();

// Told before a script makes an object with "new", so that the layer that
// runs scripts can bound what each makes (it refuses by raising a Lua
// error). Null: no bound.
using LuaObjectMadeHook = void (*)(lua_State *L);
void setLuaObjectMadeHook(LuaObjectMadeHook hook);
void noteLuaObjectMade(lua_State *L);

// ---- Per-class operations ----

template <class T> void pushLuaObject(lua_State *L, T *object)
{
    if (!object)
        lua_pushnil(L);
    else
        pushWrappedObject(L, luaBindingOf<T>(), object, false);
}

template <class T> T *toLuaObject(lua_State *L, S32 index, bool strict = false)
{
    return static_cast<T *>(toWrappedObject(L, index, luaBindingOf<T>(), strict));
}

template <class T> bool isLuaObject(lua_State *L, S32 index, bool strict = false)
{
    return isWrappedObject(L, index, luaBindingOf<T>(), strict);
}

// As toLuaObject; a value that is no such object raises the Lua argument
// error "<class> expected, got <type>". A dead object gives null.
template <class T> T *checkLuaObject(lua_State *L, S32 index, bool strict = false)
{
    if (!strict) return static_cast<T *>(checkWrappedObject(L, index, luaBindingOf<T>()));
    if (!isLuaObject<T>(L, index, strict)) luaL_typerror(L, index, T::luaClassName);
    return toLuaObject<T>(L, index, strict);
}

// Marks the binding's hold on the object; false when it was already held.
template <class T> bool holdLuaObject(lua_State *L, T *object)
{
    return holdWrappedObject(L, luaBindingOf<T>(), object);
}
inline void releaseLuaObject(lua_State *L, S32 index)
{
    releaseWrappedObject(L, index);
}

// Upvalues: the method's entry, the table of class metatables, the class's
// own metatable.
template <class T> int luaMethodThunk(lua_State *L)
{
    const auto *entry = static_cast<const LuaMethod<T> *>(lua_touserdata(L, lua_upvalueindex(1)));
    const LuaClassBinding &binding = luaBindingOf<T>();
    // An object made as exactly this class and without fields of its own
    // has the class metatable: no lookup of its class, no cast. Anything
    // else takes the full check, which raises a Lua error for a value that
    // is no such object.
    const auto *userdata = static_cast<const LuaUserdata *>(lua_touserdatawithmt(L, 1, lua_upvalueindex(3)));
    T *object = static_cast<T *>(userdata && userdata->binding == &binding
                                     ? objectOfUserdata(userdata)
                                     : checkWrappedObject(L, 1, binding, lua_upvalueindex(2)));
    if (!object)
    {
        lua_pushnil(L);
        return 1;
    }
    lua_dropfirst(L, 1); // the method's arguments start at 1
    return callProtected(L, [L, entry, object] { return (object->*(entry->method))(L); });
}

// "new": the object made by the allocator from the arguments, then its
// "__postctor" (when it has one) with the object and the arguments.
template <class T> int luaConstructorThunk(lua_State *L)
{
    return callProtected(L, [L]() -> int {
        const S32 argCount = lua_gettop(L);
        if constexpr (LuaConstructible<T>) noteLuaObjectMade(L);
        pushWrappedObject(L, luaBindingOf<T>(), allocateLuaObject<T>(L), LuaConstructible<T>);
        lua_getfield(L, -1, "__postctor");
        if (!lua_isfunction(L, -1))
        {
            lua_pop(L, 1);
            return 1;
        }
        lua_pushvalue(L, -2);
        for (S32 i = 1; i <= argCount; i++)
            lua_pushvalue(L, i);
        lua_call(L, argCount + 1, 0);
        return 1;
    });
}

template <class T> void registerLuaClass(lua_State *L, bool global = true)
{
    beginLuaClassRegistration(L, luaBindingOf<T>(), &luaConstructorThunk<T>, global);
    for (const LuaMethod<T> *method = T::luaMethods; method->name; method++)
    {
        lua_pushlightuserdata(L, const_cast<LuaMethod<T> *>(method));
        pushLuaBindingsTable(L);
        lua_pushvalue(L, -3); // the class metatable
        lua_pushcclosure(L, &luaMethodThunk<T>, 3);
        lua_setfield(L, -2, method->name);
    }
    lua_pop(L, 1);
}

template <class Child, class Parent> void extendLuaClass(lua_State *L)
{
    static_assert(std::is_base_of_v<Parent, Child>, "a Lua class extends one of its C++ bases");
    LuaClassBinding &child = luaBindingOf<Child>();
    child.parent = &luaBindingOf<Parent>();
    child.castToParent = [](void *object) -> void * {
        return static_cast<Parent *>(static_cast<Child *>(object));
    };
    linkLuaClassToParent(L, child, *child.parent);
}

// ---- Static registration ----

template <class T> struct LuaClassRegistration
{
    explicit LuaClassRegistration(bool global = true)
    {
        getLuaClassNames().push_back(T::luaClassName);
        getLuaClassRegistrars()[T::luaClassName] = global ? &registerGlobal : &registerLocal;
        getLuaFunctionProfiles()[T::luaClassName] = T::luaArgs;
    }
    static void registerGlobal(lua_State *L) { registerLuaClass<T>(L, true); }
    static void registerLocal(lua_State *L) { registerLuaClass<T>(L, false); }
};

template <class T, class Parent> struct LuaSubclassRegistration
{
    explicit LuaSubclassRegistration(bool global = true)
    {
        getLuaPendingParents().emplace_back(T::luaClassName, Parent::luaClassName);
        getLuaClassRegistrars()[T::luaClassName] =
            global ? &LuaClassRegistration<T>::registerGlobal : &LuaClassRegistration<T>::registerLocal;
        getLuaClassExtenders()[T::luaClassName] = &extendLuaClass<T, Parent>;
        getLuaFunctionProfiles()[T::luaClassName] = T::luaArgs;
    }
};

} // namespace Vyn

// Inside the class body: the three static members of the binding.
#define VYN_LUA_DECLARE_CLASS(T)                                                                              \
  public:                                                                                                      \
    static const char *const luaClassName;                                                                     \
    static const Vyn::LuaMethod<T> luaMethods[];                                                               \
    static const Vyn::LuaFunctionProfile luaArgs[]

// In the class's source file, once.
#define VYN_LUA_CLASS(T) static const Vyn::LuaClassRegistration<T> gLuaRegistration##T
#define VYN_LUA_SUBCLASS(T, Parent) static const Vyn::LuaSubclassRegistration<T, Parent> gLuaRegistration##T
