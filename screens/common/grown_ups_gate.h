#pragma once

#include <array>
#include <string>

#include "app/screen.h"

/// The requests that take the player out of the game: the host opens a store page, a share
/// sheet or its more-games page.
enum class OutsideRequest { RateUs, ShareApp, MoreGames, ShareFb, ShareTwitter };

/// Asks the host for `request` exactly as a tap on its button does: the request's own log
/// line, then the host call. With the host's grown-ups' gate on (HostSettings), the gate first
/// opens over the screen that holds `from`, and the request goes out only once the gate's task
/// is done; while the gate is locked the tap sends nothing and shows nothing.
void askTheHost(eng::Node& from, OutsideRequest request);

/// The operation's name as the bridge calls it ("rateUs", "ShareFb"), for log lines.
const char* outsideRequestName(OutsideRequest request);

/// The grown-ups' gate: a popup over the screen that asks for four numbers, spelled out in the
/// game's current language, to be tapped in that order on a pad of the digits 1 to 9. A task a
/// child who cannot read yet does not pass by chance. The right fourth digit sends the request
/// it stands before; a wrong digit, the close button or the back key closes it with nothing
/// sent. Three wrong answers in a row lock the gate for 30 s of play, kept in the settings file
/// so that a restart does not end it; a tap meanwhile opens the gate locked: a padlock ringed
/// by a bead for each second left, which go one a second, and no pad. While it is up it takes
/// every touch and the back key, so nothing under it answers; the fingers on the screen when
/// it opens are its own.
class GrownUpsGate : public Screen, public ScreenFactory<GrownUpsGate> {
public:
    static constexpr int kDigits = 4;
    static constexpr int kKeys = 9;
    static constexpr int kWrongAnswersToLock = 3;
    static constexpr double kLockSeconds = 30.0;
    static constexpr int kCloseTag = 420;
    /// The key of `store.txt` that keeps the seconds of play left on the lock (rounded up).
    static constexpr const char* kLockKey = "grown_ups_gate_lock_seconds";
    /// The locked gate's sign: a bead for each second of the lock, ringed round the padlock.
    static constexpr const char* kPadlockPicture = "Gate_Padlock.png";
    static constexpr const char* kBeadPicture = "Gate_Wait_Bead.png";
    static constexpr int kBeads = static_cast<int>(kLockSeconds);
    /// Above every overlay a screen has (the language popup stands at 5000).
    static constexpr int kZOrder = 10000;

    GrownUpsGate() : Screen(ScreenId::GrownUpsGate) {}
    using ScreenFactory<GrownUpsGate>::create;
    using ScreenFactory<GrownUpsGate>::createScene;

    /// Adds the gate's pictures in the current language to `files`, when the host has the
    /// gate on: the panels whose buttons it stands before show them.
    static void addShownFiles(FileList& files);

    /// Gates opened and passed since the game booted, and taps refused while locked.
    struct Tally {
        int openings = 0;
        int passes = 0;
        int refusedWhileLocked = 0;
    };
    static Tally tally();
    /// Forgets the lock, the wrong answers and the tally (a host boots the game again).
    static void reset();
    /// Seconds of play until the lock ends (0 when the gate is not locked).
    static double lockedSeconds();
    /// At launch, with the host's gate on: a lock the last run left in the settings file goes
    /// on for the play time it had left.
    static void resumeLock();
    /// When the game leaves the screen (a phone may end it there): the play time left on the
    /// lock goes into the settings file, or that it is over.
    static void keepLock();

    /// The callback of the pad's keys (tag: the digit) and of the close button.
    void Button_TouchMethod(eng::ImageButton* sender);

    OutsideRequest request() const { return m_request; }
    /// The language the words are in, 1 to 11 (see game_language.h).
    int language() const { return m_language; }
    /// Whether this gate opened locked: a padlock and the beads of the seconds left, no pad.
    bool isLocked() const { return m_locked; }
    /// The beads still shown, one for each second of the lock left (rounded up).
    int beadsShown() const;
    /// The digits asked for, in the order they are to be tapped.
    const std::array<int, kDigits>& answer() const { return m_answer; }
    /// How many of them have been tapped so far.
    int answered() const { return m_answered; }
    /// The pad key of `digit` (1 to 9), or null.
    eng::ImageButton* key(int digit) const {
        return digit >= 1 && digit <= kKeys ? m_keys[digit - 1] : nullptr;
    }
    eng::ImageButton* closeButton() const { return m_close; }
    /// The word asked for at position `index` (0 to 3, in the order to be tapped).
    eng::ImageNode* word(int index) const {
        return index >= 0 && index < kDigits ? m_words[index] : nullptr;
    }

    /// The picture of `digit`'s word in `language` ("Gate_Word_fr_seven.png").
    static std::string wordPicture(int language, int digit);
    /// The picture of the pad key of `digit` ("Gate_Key_seven.png").
    static std::string keyPicture(int digit);

protected:
    void build() override;
    void backKeyPressed() override;
    /// The locked gate lets a bead go each second, and closes once the lock is over.
    void update(float dt) override;

private:
    friend void askTheHost(eng::Node& from, OutsideRequest request);

    void buildPad();
    void buildLockSign();
    void drawAnswer();
    void keyPressed(int digit);
    void wrongAnswer();
    void passed();
    /// Takes the gate away, with one log line saying why.
    void close(const char* why);

    OutsideRequest m_request = OutsideRequest::RateUs;
    int m_language = 3;
    std::array<int, kDigits> m_answer{};
    int m_answered = 0;
    bool m_closed = false;
    bool m_locked = false;
    std::array<eng::ImageButton*, kKeys> m_keys{};
    std::array<eng::ImageNode*, kBeads> m_beads{};
    std::array<eng::ImageNode*, kDigits> m_words{};
    eng::ImageButton* m_close = nullptr;
};
