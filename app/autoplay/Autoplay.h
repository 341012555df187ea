#pragma once
// Autoplay: `islehold --autoplay`. Each frame it reads the facts, lets the brain choose, queues the
// finger's pointer events and plays the frame, until the asked number of waves is cleared, the game
// time or frame budget runs out, or the session stops. It reports one line per cleared wave, one per
// game minute (with the process's resident memory, for endurance runs) and a summary at the end.
#include "app/autoplay/AutoplayBrain.h"
#include "app/autoplay/AutoplayFacts.h"
#include "app/autoplay/AutoplayFinger.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class GameSession;

class Autoplay {
public:
    struct Limits {
        std::optional<int> untilWave; // waves cleared in this run
        std::optional<int64_t> frames;
        std::optional<double> seconds; // game seconds
    };
    struct Stats {
        int wavesCleared = 0;
        int deaths = 0;
        int kills = 0;
        int purchases = 0; // shop levels bought
        int64_t frames = 0;
        double seconds = 0; // game seconds played
    };

    explicit Autoplay(std::ostream& report) : report(report) {}
    // Plays until a limit is met or the session stops. True when --until-wave's waves were cleared (or
    // none was asked for).
    bool Run(GameSession& session, const Limits& limits);
    const Stats& GetStats() const { return stats; }

    // Resident memory of this process in kB; 0 where it cannot be read.
    static int64_t ResidentKilobytes();

private:
    void Observe();          // counts kills, clears and deaths from one frame to the next
    void ObservePurchases(); // a level that rises while the shop stays open was bought
    void ReportWave();
    void ReportMinute(int minute);
    void ReportSummary(const Limits& limits);
    const char* GunName(int index) const;

    std::ostream& report;
    AutoplayFacts facts;
    AutoplayBrain brain;
    AutoplayFinger finger;
    Stats stats;
    double startTime = 0;
    bool wasWave = false;
    bool wasEnd = false;
    size_t enemiesBefore = 0;
    bool wasShopOpen = false;
    std::vector<int> levelsBefore;     // per card
    std::vector<std::string> kindsMet; // the kinds of enemy the running wave has shown so far
};
