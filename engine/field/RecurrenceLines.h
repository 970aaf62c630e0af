#pragma once
// The lines of a recurrence matrix counted from its recurrent pairs as they come, row by row,
// without the matrix: a run per diagonal and per column is all the state, O(rows + cols).
// Cells of the Theiler band are not recurrent and end every kind of line; a white vertical line
// counts only between two recurrent points of its column with no band cell between them.

#include <vector>

namespace tesmar::field {

// Line-length histograms: lengths[l] = number of lines of length l (lengths[0] is 0).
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
  LineHistograms Finish();

 private:
  // The two halves of Row: they touch separate state, so they may run side by side.
  void Diagonals(long long row, const int* cols, long long count, long long& recurrent);
  void Verticals(long long row, const int* cols, long long count);
  void Vertical(long long col, long long row);
  void CloseVertical(long long col);

  long long rows_, cols_, theiler_;
  bool symmetric_;
  std::vector<int> diagLast_, diagRun_;  // per diagonal j - i + rows - 1
  std::vector<int> colLast_, colRun_;    // per column; last recurrent row, -1 none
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
