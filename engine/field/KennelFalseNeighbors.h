#pragma once
// False nearest neighbours as Kennel, Brown and Abarbanel define them (Phys. Rev. A 45, 3403,
// 1992). For each reference vector x_i of dimension m (Euclidean), its nearest neighbour x_j with
// |i - j| >= W is false when going to dimension m + 1 separates them:
//   |x_{i+m tau} - x_{j+m tau}| > rtol R_m   or   R_{m+1} > atol R_A,
// R_m and R_{m+1} their distances in m and m + 1 dimensions, R_A the standard deviation of the
// series. The choices the paper leaves open are written in docs/embedding.md.

#include <optional>
#include <string>

#include "engine/analysis/Feedback.h"
#include "engine/analysis/WorkShare.h"
#include "engine/diagnostics/FalseNearestNeighbors.h"
#include "engine/input/Signal.h"

namespace tesmar::field {

// The refusal of Kennel's options on count samples (besides ValidateFnn's), or "".
std::string ValidateKennel(const diagnostics::FnnSettings& s, int count);

// The standard deviation of the series, N in the denominator (Kennel's R_A).
double SeriesSpread(const Signal& signal);

// The references of dimension m: vectors 0, speed, 2 speed, ... among the N - m delay vectors
// that have an (m + 1)-th coordinate.
int KennelReferences(const diagnostics::FnnSettings& s, int count, int m);

// The false and tested counts of every dimension for the references k (in order) of the share;
// progress counts references. std::nullopt when cancelled. Throws std::invalid_argument for
// settings that do not validate.
std::optional<diagnostics::FnnResult> KennelCounts(const Signal& signal,
                                                   const diagnostics::FnnSettings& s,
                                                   Feedback& feedback, WorkShare share = {});

// Fills percentages and the suggested dimension from the counts.
void KennelFinish(const diagnostics::FnnSettings& s, diagnostics::FnnResult& r);

// The percentage of dimension index k in double precision, -1 when no reference was tested.
double KennelPercent(const diagnostics::FnnResult& r, std::size_t k);

// The result file: "m,percent_false,false_neighbours,references", one row per dimension.
std::string KennelResultFile(const diagnostics::FnnSettings& s, const diagnostics::FnnResult& r);

}  // namespace tesmar::field
