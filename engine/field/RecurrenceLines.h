#pragma once
// The lines of a recurrence matrix counted from its recurrent pairs as they come, row by row,
// without the matrix: a run per diagonal and per column is all the state, O(rows + cols).
// Cells of the Theiler band are not recurrent and end every kind of line; a white vertical line
// counts only between two recurrent points of its column with no band cell between them.

#include <functional>
#include <vector>

#include "engine/field/RecurrenceBits.h"

namespace tesmar::field {

// Line-length histograms: lengths[l] = number of lines of length l.
struct LineHistograms {
  std::vector<long long> diagonal, vertical, white;
  long long recurrent = 0;   // recurrent cells of the whole matrix
  long long admissible = 0;  // cells outside the Theiler band
};

class LineCounter {
 public:
  // symmetric: an auto or joint matrix given by its upper part (columns j >= i + theiler of
  // each row, j > i taken twice and j = i once); otherwise every admissible column.
  LineCounter(long long rows, long long cols, long long theiler, bool symmetric);
  // The recurrent columns of row `row`, increasing; rows come in increasing order.
  void Row(long long row, const int* cols, long long count);
  // The rows first, first + 1, ... of a band, rowCols[r] those of row first + r. The diagonal
  // and the vertical lines are counted at the same time, on two threads when it pays.
  void Band(long long first, const std::vector<std::vector<int>>& rowCols);
  // The whole matrix from its bits (RecurrenceBits.h: a symmetric one has a Theiler window of at
  // least 1), on two threads when it pays: one counts the diagonals, the other the columns, and
  // both the runs of the rows. goOn(rowsDone) is polled on the calling thread every few hundred
  // rows; false stops the count (and returns false).
  bool CountBits(const RecurrenceBits& bits, const std::function<bool(long long)>& goOn);
  LineHistograms Finish();

 private:
  // The two halves of Row: they touch separate state, so they may run side by side.
  void Diagonals(long long row, const int* cols, long long count, long long& recurrent);
  void Verticals(long long row, const int* cols, long long count);
  void AddLowerRuns(const int* cols, long long count);
  void Vertical(long long col, long long row, int* vertical, long long& v, int* white,
                long long& w);
  void CloseVertical(long long col);

  long long rows_, cols_, theiler_;
  bool symmetric_;
  // The last recurrent row of a line and the length of its run, side by side: one access each.
  struct Run {
    int last, length;
  };
  std::vector<Run> diag_;  // per diagonal j - i + rows - 1; last -2 none
  std::vector<Run> col_;   // per column; last -1 none
  std::vector<int> diagEnded_, verticalEnded_, whiteEnded_;  // lengths ended in one row
  LineHistograms h_;
};

// The measures of the lines, -1 where undefined.
struct LineMeasures {
  double share = -1;  // sum of l P(l) over l >= min divided by the recurrent points
  double mean = -1, longest = -1, entropy = -1;
};
LineMeasures MeasureLines(const std::vector<long long>& lengths, long long minLength,
                          long long recurrent);

}  // namespace tesmar::field
