#pragma once
// The part of a run one process of a job computes: items (rows of pairs, reference points, query
// points) i with i mod parts == part. Interleaving gives every part the same mix of long and
// short rows, and of easy and hard stretches of the series. An engine given a share computes its
// own items exactly as in a whole run, so the parts put together are the whole run's results.

namespace tesmar {

struct WorkShare {
  int part = 0;
  int parts = 1;
  bool Has(long long item) const { return item % parts == part; }
  // The items of this part among items 0 .. count - 1.
  long long Count(long long count) const {
    return count > part ? (count - part - 1) / parts + 1 : 0;
  }
};

}  // namespace tesmar
