// A host that lets go of the edit controller while the restart a state load posted is still on its
// way. setComponentState tells the host of the new values from the message loop, after it returns;
// without a host run loop that loop is the plug-in's own thread, beside the host's. The host here
// talks to the module's classes directly, with no run loop, and its component handler holds the
// first restart a while, as a host busy redrawing does: a second state load is then posted behind
// it, and the host detaches its handler and destroys the instance meanwhile. Once the detaching
// call returns, the old handler must not be in a call, must never be called again, and must no
// longer be held by the plug-in.

#include "ModuleLoader.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
    using namespace vorl_test;
    using namespace Steinberg;

    bool sameIid (const TUID a, const TUID b) { return std::memcmp (a, b, sizeof (TUID)) == 0; }

    template <typename Interface>
    tresult answer (Interface* self, const TUID asked, const TUID own, void** obj)
    {
        if (sameIid (asked, FUnknown_iid) || sameIid (asked, own))
        {
            self->addRef();
            *obj = self;
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    // Owned by the test; counts the references the plug-in holds and every call made through it. A
    // host frees its handler when the plug-in lets go of the last reference, so letting go while
    // still inside a call is a use after free there.
    struct RecordingHandler final : Vst::IComponentHandler
    {
        tresult PLUGIN_API queryInterface (const TUID asked, void** obj) override
        {
            return answer (this, asked, Vst::IComponentHandler_iid, obj);
        }
        uint32 PLUGIN_API addRef() override { return static_cast<uint32> (++references); }
        uint32 PLUGIN_API release() override
        {
            if (references == 2 && inCall > 0)
                ++releasedDuringCall;
            return static_cast<uint32> (--references);
        }

        tresult PLUGIN_API beginEdit (Vst::ParamID) override { return called(); }
        tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return called(); }
        tresult PLUGIN_API endEdit (Vst::ParamID) override { return called(); }

        tresult PLUGIN_API restartComponent (int32 flags) override
        {
            ++inCall;
            called();

            // The first restart after arm() is held, so that the host acts while it is delivered.
            if (armed && ! holding.exchange (true))
            {
                firstFlags = flags;
                entered = true;
                std::this_thread::sleep_for (std::chrono::milliseconds (300));
            }

            --inCall;
            return kResultOk;
        }

        tresult called()
        {
            if (detached)
                ++callsAfterDetach;
            return kResultOk;
        }

        // The host considers the handler detached from here on: anything still running in it or
        // arriving later is a call into a handler it may already have freed.
        void detach()
        {
            callsInProgressAtDetach = inCall.load();
            detached = true;
        }

        std::atomic<int> references { 1 }, inCall { 0 }, callsAfterDetach { 0 }, callsInProgressAtDetach { 0 }, releasedDuringCall { 0 };
        std::atomic<int32> firstFlags { 0 };
        std::atomic<bool> armed { false }, holding { false }, entered { false }, detached { false };
    };

    // A growable memory stream, for the component's state.
    struct MemoryStream final : IBStream
    {
        tresult PLUGIN_API queryInterface (const TUID asked, void** obj) override { return answer (this, asked, IBStream_iid, obj); }
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }

        tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
        {
            const auto n = std::min<int64> (numBytes, static_cast<int64> (data.size()) - position);
            if (n > 0)
                std::memcpy (buffer, data.data() + position, static_cast<size_t> (n));
            position += std::max<int64> (n, 0);
            if (numBytesRead != nullptr)
                *numBytesRead = static_cast<int32> (std::max<int64> (n, 0));
            return kResultOk;
        }

        tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
        {
            if (numBytes < 0)
                return kInvalidArgument;
            if (static_cast<size_t> (position + numBytes) > data.size())
                data.resize (static_cast<size_t> (position + numBytes));
            std::memcpy (data.data() + position, buffer, static_cast<size_t> (numBytes));
            position += numBytes;
            if (numBytesWritten != nullptr)
                *numBytesWritten = numBytes;
            return kResultOk;
        }

        tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
        {
            const auto base = mode == kIBSeekCur ? position : mode == kIBSeekEnd ? static_cast<int64> (data.size()) : 0;
            if (base + pos < 0)
                return kInvalidArgument;
            position = base + pos;
            if (result != nullptr)
                *result = position;
            return kResultOk;
        }

        tresult PLUGIN_API tell (int64* pos) override
        {
            if (pos != nullptr)
                *pos = position;
            return kResultOk;
        }

        std::vector<char> data;
        int64 position = 0;
    };

    template <typename Interface>
    Interface* queried (FUnknown* object, const TUID iid)
    {
        void* result = nullptr;
        return object != nullptr && object->queryInterface (iid, &result) == kResultOk ? static_cast<Interface*> (result) : nullptr;
    }

    bool waitFor (const std::atomic<bool>& flag, std::chrono::milliseconds limit)
    {
        for (const auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;)
        {
            if (flag)
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return flag;
    }

    bool accepted (tresult result) { return result == kResultOk || result == kNotImplemented; }

    enum class Detach
    {
        terminate,      // the host closes the plug-in
        setNullHandler, // the host unhooks its handler first, then closes it
    };
} // namespace

TEST (ControllerTeardown, NoRestartReachesTheHandlerOnceTheHostHasDetachedIt)
{
#ifdef _WIN32
    GTEST_SKIP() << "on Windows the plug-in's posted calls are delivered by the host's own message loop, which this "
                    "host does not run (on Linux the plug-in's own message thread delivers them)";
#endif
    for (const auto way : { Detach::terminate, Detach::setNullHandler })
    {
        SCOPED_TRACE (way == Detach::terminate ? "detached by terminate()" : "detached by setComponentHandler (nullptr)");

        Module module (vorl::defaultBundle());
        ASSERT_NE (module.handle, nullptr) << loaderError();
        ASSERT_NE (module.factory, nullptr);

        PClassInfo componentClass {};
        for (int32 i = 0; i < module.factory->countClasses(); ++i)
            if (PClassInfo info {};
                module.factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, "Audio Module Class") == 0)
                componentClass = info;

        void* made = nullptr;
        ASSERT_EQ (module.factory->createInstance (componentClass.cid, Vst::IComponent_iid, &made), kResultOk);
        auto* component = static_cast<Vst::IComponent*> (made);
        ASSERT_EQ (component->initialize (nullptr), kResultOk);

        TUID controllerClass {};
        ASSERT_EQ (component->getControllerClassId (controllerClass), kResultOk);
        ASSERT_EQ (module.factory->createInstance (controllerClass, Vst::IEditController_iid, &made), kResultOk);
        auto* controller = static_cast<Vst::IEditController*> (made);
        ASSERT_EQ (controller->initialize (nullptr), kResultOk);

        auto* componentPoint = queried<Vst::IConnectionPoint> (component, Vst::IConnectionPoint_iid);
        auto* controllerPoint = queried<Vst::IConnectionPoint> (controller, Vst::IConnectionPoint_iid);
        ASSERT_NE (componentPoint, nullptr);
        ASSERT_NE (controllerPoint, nullptr);
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);

        RecordingHandler handler;
        ASSERT_EQ (controller->setComponentHandler (&handler), kResultOk);

        MemoryStream state;
        ASSERT_EQ (component->getState (&state), kResultOk);

        // A project loads: the restart is delivered on the plug-in's thread and held there. Anything
        // that setting the instance up posted is delivered first.
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        handler.armed = true;
        state.seek (0, IBStream::kIBSeekSet, nullptr);
        // JUCE 8's wrapper answers kResultOk, 7.0.5's the SDK base class's kNotImplemented: either
        // way the values are taken and the restart posted.
        ASSERT_TRUE (accepted (controller->setComponentState (&state)));
        ASSERT_TRUE (waitFor (handler.entered, std::chrono::seconds (5))) << "setComponentState posted no restart";
        EXPECT_NE (handler.firstFlags.load() & Vst::kParamValuesChanged, 0);

        // Another load posts a restart that waits behind the held one; then the host lets go.
        state.seek (0, IBStream::kIBSeekSet, nullptr);
        ASSERT_TRUE (accepted (controller->setComponentState (&state)));

        if (way == Detach::terminate)
            controller->terminate();
        else
            controller->setComponentHandler (nullptr);

        handler.detach();
        EXPECT_EQ (handler.callsInProgressAtDetach.load(), 0) << "the plug-in was still inside the handler when it returned";
        EXPECT_EQ (handler.references.load(), 1) << "the plug-in still holds the handler";
        EXPECT_EQ (handler.releasedDuringCall.load(), 0) << "the plug-in let go of the handler while a call into it was running";

        // The instance goes while the second restart may still be pending.
        componentPoint->disconnect (controllerPoint);
        controllerPoint->disconnect (componentPoint);
        componentPoint->release();
        controllerPoint->release();
        if (way == Detach::setNullHandler)
            controller->terminate();
        controller->release();
        component->terminate();
        component->release();

        // Whatever is left on the plug-in's thread runs now.
        std::this_thread::sleep_for (std::chrono::milliseconds (400));
        EXPECT_EQ (handler.callsAfterDetach.load(), 0);
        EXPECT_EQ (handler.inCall.load(), 0);
    }
}
