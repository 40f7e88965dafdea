/*
 * Walks a song's rows once and lists in words what would keep it from playing as meant; a faulty
 * row does not stop the walk. checkSong carries the latest start and the length of the current run
 * of dual rows from row to row, and looks at a rest's neighbours to judge it. notesAtOnce sweeps
 * over the notes of one row, and densityWarning uses it to report density apart from the faults.
 * The functions keep no state between calls and leave the song unchanged.
 */
#include "song/SongChecker.h"

#include <algorithm>
#include <cmath>

#include "song/SongGrid.h"

namespace com::velut::tolvek {

namespace {

// 450 ticks: two rows of 240 less the slack of 30. A performed hold of 455 ticks counts as two
// rows, one of 440 does not.
constexpr double kHeldTicks = 2 * kSongTicksPerRow - kSongTickSlack;

// A missing row is not silent: checkSong reports it by itself, and a rest beside it is not blamed
// for two silent rows.
bool isSilent(const TileData* row) {
    return row && row->notes.empty();
}

class Checker {
  public:
    explicit Checker(std::vector<SongProblem>& out) : out_(out) {}

    void add(int row, std::string message) { out_.push_back(SongProblem{row, std::move(message)}); }

    // Gives at most one message for a value. NaN must be caught first, since it fails the
    // comparison with zero and would pass unnoticed.
    void time(int row, const char* what, double value) {
        if (!std::isfinite(value)) {
            add(row, std::string(what) + " is not a number");
        } else if (value < 0) {
            add(row, std::string(what) + " is negative (" + std::to_string(value) + ")");
        }
    }

  private:
    std::vector<SongProblem>& out_;
};

}  // namespace

std::vector<SongProblem> checkSong(const SongTileData& song) {
    std::vector<SongProblem> problems;
    Checker check(problems);
    if (!song.titledata || song.titledata->empty()) {
        check.add(-1, "the song has no rows");
        return problems;
    }
    const TileList& rows = *song.titledata;
    const int count = int(rows.size());
    double lastStart = 0.0;
    int dualRun = 0;
    for (int i = 0; i < count; ++i) {
        const TileData* row = rows[std::size_t(i)].get();
        if (!row) {
            check.add(i, "the row is missing");
            continue;
        }
        const bool isLong = row->type == TileType::LongNote;
        if (row->type != TileType::Normal && !isLong) {
            check.add(i, "type " + std::to_string(int(row->type)) +
                             " is neither Normal (1) nor LongNote (7)");
        }
        check.time(i, "startTime", row->startTime);
        check.time(i, "startTimeInTicks", row->startTimeInTicks);
        check.time(i, "durationInTicks", row->durationInTicks);
        check.time(i, "duration", row->duration);
        check.time(i, "soundDelay", row->soundDelay);
        if (std::isfinite(row->startTime) && row->startTime < lastStart) {
            check.add(i, "the row starts before the row above it");
        }
        // Keeps the latest start so far, not the previous row's: with starts 1.0, 0.5 and 0.8 both
        // later rows are reported. A start that is not finite is left out, or it would spoil the
        // comparison for the rows below.
        if (std::isfinite(row->startTime)) lastStart = std::max(lastStart, double(row->startTime));
        if (row->lastile && i + 1 < count) {
            check.add(i, "the row is marked as the last tile: playing it would end the song early");
        }

        float previousTime = 0.0f;
        double heldFromStart = 0.0;
        for (std::size_t n = 0; n < row->notes.size(); ++n) {
            const NoteData& note = row->notes[n];
            const std::string which = "note " + std::to_string(n) + " ";
            if (note.nodeID < kPianoLowestKey || note.nodeID > kPianoHighestKey) {
                check.add(i, which + "(" + std::to_string(note.nodeID) +
                                 ") is outside the piano's keys 21-108 and would be silent");
            }
            check.time(i, (which + "timeAppear").c_str(), note.timeAppear);
            check.time(i, (which + "duration").c_str(), note.duration);
            check.time(i, (which + "durationInTick").c_str(), note.durationInTick);
            check.time(i, (which + "tickAppear").c_str(), note.tickAppear);
            // Negated so that a NaN volume fails too.
            if (!(note.volume > 0.0f && note.volume <= 1.0f)) {
                check.add(
                    i, which + "has volume " + std::to_string(note.volume) + ", not within (0, 1]");
            }
            if (n > 0 && note.timeAppear < previousTime) {
                check.add(i, which + "sounds before the note listed above it");
            }
            previousTime = note.timeAppear;
            // The farthest end of a note, measured from the row's start: in a row at tick 960, a
            // note at 1080 lasting 360 ticks gives 1440 - 960 = 480, enough for a long row. The
            // sum is made in double, so large ticks cannot overflow an int.
            heldFromStart = std::max(heldFromStart, double(note.tickAppear) + note.durationInTick -
                                                        double(row->startTimeInTicks));
        }

        if (isLong) {
            if (row->durationInTicks < kHeldTicks) {
                check.add(i, "a long row of " + std::to_string(row->durationInTicks) +
                                 " ticks is shorter than two rows");
            }
            if (!(row->duration > 0.0f)) check.add(i, "a long row with no duration has no length");
            if (!row->notes.empty() && heldFromStart < kHeldTicks) {
                check.add(i, "a long row where no note holds for two rows");
            }
        } else if (!row->notes.empty()) {
            const NoteData& first = row->notes.front();
            const double rowStart = row->startTimeInTicks;
            // The hold is cut at the row's own end, so a note ringing on into later rows is not
            // held against it. In a row of 240 ticks at tick 480, a first note of 720 ticks gives
            // min(1200, 720) - 480 = 240, no fault; were the row 480 ticks long, it would give 480
            // and be reported.
            const double held = std::min(double(first.tickAppear) + first.durationInTick,
                                         rowStart + row->durationInTicks) -
                                rowStart;
            if (held >= kHeldTicks) {
                check.add(i, "the first note holds for two rows or more, but the row is short");
            }
        }

        if (row->notes.empty()) {
            const TileData* above = i > 0 ? rows[std::size_t(i - 1)].get() : nullptr;
            const TileData* below = i + 1 < count ? rows[std::size_t(i + 1)].get() : nullptr;
            // A silent row gets one reason, the first that applies. Two ordinary silent rows
            // inside the song are each reported, as both look at their neighbours.
            if (i == 0 || i + 1 == count) {
                check.add(i, "a silent first or last row");
            } else if (isLong || row->subType == TileType::Dual) {
                check.add(i, "a silent long or dual row");
            } else if (isSilent(above) || isSilent(below)) {
                check.add(i, "two silent rows in a row");
            }
        }

        if (row->subType == TileType::Dual) {
            ++dualRun;
        } else {
            // An odd run shows only at the first row after it, so the report names the row above;
            // a run that reaches the last row is closed after the loop.
            if (dualRun % 2 == 1) check.add(i - 1, "a dual row without a partner");
            dualRun = 0;
        }
    }
    if (dualRun % 2 == 1) check.add(count - 1, "a dual row without a partner");
    return problems;
}

int notesAtOnce(const TileData& row) {
    // Each note is +1 at its start and -1 at its end; ends sort before starts on the same tick.
    std::vector<std::pair<double, int>> edges;
    edges.reserve(row.notes.size() * 2);
    for (const NoteData& note : row.notes) {
        const double start = note.tickAppear;
        const double length = note.durationInTick;
        if (!std::isfinite(start) || !std::isfinite(length)) continue;  // checkSong says so
        edges.emplace_back(start, 1);
        // At least one tick long: with equal start and end the -1 would sort before the +1, and
        // the note would not be counted.
        edges.emplace_back(start + std::max(length, 1.0), -1);
    }
    std::sort(edges.begin(), edges.end());
    int sounding = 0, most = 0;
    // Notes at 0-240, 0-240 and 240-480 give the running sums 1, 2, 1, 0, 1, 0, so the most is 2.
    for (const auto& [tick, change] : edges) most = std::max(most, sounding += change);
    return most;
}

std::optional<SongProblem> densityWarning(const SongTileData& song) {
    if (!song.titledata) return std::nullopt;
    int dense = 0, densest = -1, most = 0;
    for (std::size_t i = 0; i < song.titledata->size(); ++i) {
        const TileData* row = (*song.titledata)[i].get();
        const int n = row ? notesAtOnce(*row) : 0;
        if (n <= kPianoVoices) continue;
        ++dense;
        // Strictly more, so the first of equally dense rows is named.
        if (n > most) {
            most = n;
            densest = int(i);
        }
    }
    if (dense == 0) return std::nullopt;
    return SongProblem{densest, std::to_string(most) + " notes sound at once, more than the " +
                                    std::to_string(kPianoVoices) + " the piano's voices play (" +
                                    std::to_string(dense) +
                                    (dense == 1 ? " row asks" : " rows ask") +
                                    " for more): the notes beyond them cut the ones before "
                                    "them short"};
}

std::string describeProblem(const SongProblem& problem) {
    if (problem.row < 0) return problem.message;
    return "row " + std::to_string(problem.row) + ": " + problem.message;
}

}  // namespace com::velut::tolvek
