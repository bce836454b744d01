// The test client's connection: a GameConnection that writes a line for
// every call the server makes on it ("s2cSetRole 1 0") and for every event
// of the game type it receives ("s2cAddTeam \"Blue\" 0 0 1 0 1") into its
// client's record before the handler runs, and counts the bytes of the
// packets it receives and sends. It may declare fewer event classes than
// the program has, as an older peer does. Its class is GameConnection's, so
// a server makes a plain GameConnection for it.
#pragma once

#include "game/GameConnection.h"

#include <string>
#include <vector>

namespace Vyn
{

class TestClientConnection : public GameConnection
{
  public:
    // lines: where the calls and events are written; gameTypeEvents: where
    // the game type's events are written too. Owned by the caller.
    TestClientConnection(ClientConnectionOwner *clientGame, std::vector<std::string> *lines,
                         std::vector<std::string> *gameTypeEvents);

    // Event classes the connect request declares; 0: all the program has.
    U32 declaredEventClassCount = 0;
    void writeConnectRequest(TNL::BitStream *stream) override;

    void readPacket(TNL::BitStream *stream) override;
    void onProcessEvent(TNL::NetEvent *event) override;
    // Counts the bytes of each packet written, header included.
    void writePacket(TNL::BitStream *stream, TNL::PacketNotify *notify) override;
    U32 getBytesReceived() const { return mBytesReceived; }
    U32 getPacketsReceived() const { return mPacketsReceived; }
    U32 getBytesSent() const { return mBytesSent; }

    void s2rSetSuspendGame_handler(bool suspend) override;
    void s2cPlayerSpawnDelayed_handler(TNL::U8 waitSteps) override;
    void s2cPlayerSpawnUndelayed_handler() override;
    void s2cEngineerResponseEvent_handler(TNL::RangedU32<0, 4> type) override;
    void s2cDisableWeaponsAndModules_handler(bool disabled) override;
    void s2cSetAuthenticated_handler(StringTableEntry name, bool verified, TNL::Int<32> badges,
                                     U16 gamesPlayed) override;
    void s2cSetRole_handler(TNL::RangedU32<0, 4> role, bool notify) override;
    void s2cWrongPassword_handler() override;
    void s2cSetServerName_handler(StringTableEntry name) override;
    void s2cCreditEnergy_handler(TNL::SignedInt<18> amount) override;
    void s2cSetFastRechargeTime_handler(U32 ms) override;
    void s2cDisplayMessageESI_handler(TNL::RangedU32<0, 7> color, TNL::RangedU32<0, 52> sound,
                                      StringTableEntry formatString, TNL::Vector<StringTableEntry> e,
                                      TNL::Vector<TNL::StringPtr> s, TNL::Vector<S32> i) override;
    void s2cDisplayMessageE_handler(TNL::RangedU32<0, 7> color, TNL::RangedU32<0, 52> sound,
                                    StringTableEntry formatString, TNL::Vector<StringTableEntry> e) override;
    void s2cTouchdownScored_handler(TNL::RangedU32<0, 52> sound, S32 team, StringTableEntry formatString,
                                    TNL::Vector<StringTableEntry> e, Point scorePos) override;
    void s2cDisplayMessage_handler(TNL::RangedU32<0, 7> color, TNL::RangedU32<0, 52> sound,
                                   StringTableEntry formatString) override;
    void s2cDisplaySuccessMessage_handler(StringTableEntry formatString) override;
    void s2cDisplayErrorMessage_handler(StringTableEntry formatString) override;
    void s2cDisplayMessageBox_handler(StringTableEntry title, StringTableEntry instruction,
                                      TNL::Vector<StringTableEntry> lines) override;
    void s2cAddLevel_handler(StringTableEntry name, TNL::RangedU32<0, 10> type) override;
    void s2cRemoveLevel_handler(S32 index) override;
    void s2cInitiateShutdown_handler(U16 seconds, StringTableEntry name, TNL::StringPtr reason,
                                     bool originator) override;
    void s2cCancelShutdown_handler() override;
    void s2cSetIsBusy_handler(StringTableEntry name, bool busy) override;
    void s2rSendableFlags_handler(TNL::U8 flags) override;
    void s2rSendDataParts_handler(TNL::U8 partKind, RefPtr<TNL::ByteBuffer> data) override;
    void s2rTransferFileSize_handler(U32 size) override;
    void s2rVoiceChatEnable_handler(bool enabled) override;

  private:
    template <class... Args> void record(const char *call, const Args &...args);

    std::vector<std::string> *mLines;
    std::vector<std::string> *mGameTypeEvents;
    U32 mBytesReceived = 0;
    U32 mPacketsReceived = 0;
    U32 mBytesSent = 0;
};

} // namespace Vyn
