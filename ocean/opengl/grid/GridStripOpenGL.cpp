#include "GridStripOpenGL.h"

#include "grid/GridTiles.h"
#include "opengl/base/GLEntryPoints.h"
#include "opengl/base/OpenGLHeaders.h"

#include <Marova/Stream.h>

#include <algorithm>
#include <cmath>

namespace Marova {

namespace {

constexpr int kQuadsPerBand = kStripBand - 1;
constexpr int kPiecesInFlight = 2;
// A piece that has not finished after a second is left to finish on its own.
constexpr GLuint64 kWaitNanoseconds = 1000000000;

// Indices a band of the full lattice holds: each row pair a repeat, two
// indices per column, a repeat.
int FullBandIndices(int n) { return (n - 1) * (2 * kStripBand + 2); }

// Strip indices over a lattice of columns x rows as MakeStripIndices lays
// them (bands of kStripBand rows, a row pair's run from the band's last row
// down to its first, the second column before the first), each cell into
// the list strip(column, row) names (none: left out), each run of cells of
// one list a strip of its own joined to the list's last by repeats;
// vertex(column, row) numbers the lattice's vertices.
template <typename Strip, typename Vertex>
void AppendBandedStrip(int columns, int rows, Strip strip, Vertex vertex)
{
    for (int first = 0; first < rows - 1; first += kQuadsPerBand) {
        const int last = std::min(rows - 1, first + kQuadsPerBand);
        for (int r = 0; r < columns - 1; ++r) {
            int top = last;
            while (top > first) {
                std::vector<std::uint32_t>* indices = nullptr;
                while (top > first && !(indices = strip(r, top - 1))) --top;
                if (!indices) break;
                int bottom = top - 1;
                while (bottom > first && strip(r, bottom - 1) == indices) --bottom;
                indices->push_back(vertex(r + 1, top));
                for (int c = top; c >= bottom; --c) {
                    indices->push_back(vertex(r + 1, c));
                    indices->push_back(vertex(r, c));
                }
                indices->push_back(vertex(r, bottom));
                top = bottom;
            }
        }
    }
}

// The frame's own strip over the tiles (MakeGridStrip): the bands' rows
// from firstRow to lastRow in runs of tiles' rows on the same lattice, the
// cells of the calm tiles into one list and the others' into another.
class TileStrip {
public:
    TileStrip(int n, int firstRow, int lastRow, const GridTiles& tiles)
        : tiles_(tiles), n_(n), s_(tiles.cells), firstRow_(firstRow), lastRow_(lastRow)
    {
    }

    void Lay(std::vector<std::uint32_t>& calm, std::vector<std::uint32_t>& stirred)
    {
        for (int from = firstRow_; from < lastRow_;) {
            const int to = RunEnd(from);
            LayRun(from, to, calm, stirred);
            LayFlatTiles(from, to, calm, stirred);
            from = to;
        }
    }

private:
    // Each row's lattice: every vertex, every second, or the tiles' corners;
    // the spacing of its rows, and of its columns in each tile.
    int AlongAt(int row) const { return row / s_ < tiles_.along ? tiles_.RowStep(row / s_) : 1; }
    int StepAt(int column, int row) const
    {
        return row / s_ < tiles_.along && column / s_ < tiles_.across ? tiles_.ColumnStep(column / s_, row / s_) : 1;
    }
    bool SameLattice(int row, int other) const
    {
        if (AlongAt(row) != AlongAt(other)) return false;
        for (int j = 0; j < n_ - 1; j += s_)
            if (StepAt(j, row) != StepAt(j, other)) return false;
        return true;
    }
    bool FlatTile(int a, int b) const
    {
        return a >= 0 && b >= 0 && a < tiles_.across && b < tiles_.along && tiles_.IsFlatTile(a, b);
    }
    std::uint32_t At(int first, int second) const { return static_cast<std::uint32_t>(first * n_ + second); }
    // The nearer end of the edge from 'start' to 'end' a vertex at 'at' lies
    // on: a vertex on the edge of a tile drawn as one cell goes to a corner
    // of it, so that no edge ends inside another.
    static int NearerEnd(int at, int start, int end) { return at - start <= end - at ? start : end; }

    // The end of the run of rows of tiles on the lattice of row from.
    int RunEnd(int from) const
    {
        int to = std::min((from / s_ + 1) * s_, lastRow_);
        while (to < lastRow_ && SameLattice(to, from)) to = std::min(to + s_, lastRow_);
        return to;
    }

    // The run's cells but those under land and those of the tiles that lie
    // flat on their own.
    void LayRun(int from, int to, std::vector<std::uint32_t>& calm, std::vector<std::uint32_t>& stirred)
    {
        // The lattice's columns, and its last; its rows, and the part of a
        // cell the bands hold at either end.
        const int along = AlongAt(from);
        columns_.clear();
        for (int j = 0; j < n_ - 1; j += StepAt(j, from)) columns_.push_back({j});
        columns_.push_back({n_ - 1});
        rows_.clear();
        rows_.push_back({from});
        for (int k = (from / along + 1) * along; k < to; k += along) rows_.push_back({k});
        rows_.push_back({to});
        PlaceRun(from, to);
        SortQuarters();
        std::vector<std::uint32_t>* const lists[3] = {nullptr, &calm, &stirred};
        AppendBandedStrip(
            static_cast<int>(columns_.size()), static_cast<int>(rows_.size()),
            [&](int p, int q) {
                const int quarter = columns_[static_cast<std::size_t>(p)].Quarter() * quarterRows_ +
                                    rows_[static_cast<std::size_t>(q)].Quarter() - firstQuarter_;
                return lists[quarterLists_[static_cast<std::size_t>(quarter)]];
            },
            [&](int p, int q) { return RunVertex(p, q); });
    }

    // The list each quarter of a tile in the run lays its cells into (0:
    // none, under land or in a tile flat on its own; 1: the calm tiles'; 2:
    // the others'), worked out once a quarter rather than for each cell.
    void SortQuarters()
    {
        // The cells' rows are all but the lattice's last, which only ends them.
        firstQuarter_ = rows_.front().Quarter();
        quarterRows_ = rows_[rows_.size() - 2].Quarter() - firstQuarter_ + 1;
        const int quarterColumns = columns_[columns_.size() - 2].Quarter() + 1;
        quarterLists_.assign(static_cast<std::size_t>(quarterColumns) * quarterRows_, 0);
        for (int qa = 0; qa < quarterColumns; ++qa) {
            for (int qb = 0; qb < quarterRows_; ++qb) {
                const int a = qa / 2, b = (firstQuarter_ + qb) / 2;
                const bool secondHalfFirst = qa % 2 != 0, secondHalfSecond = (firstQuarter_ + qb) % 2 != 0;
                if (tiles_.IsQuarterUnderLand(a, b, secondHalfFirst, secondHalfSecond) || FlatTile(a, b)) continue;
                const bool calm = a < tiles_.across && b < tiles_.along && tiles_.IsCalm(a, b);
                quarterLists_[static_cast<std::size_t>(qa) * quarterRows_ + qb] = calm ? 1 : 2;
            }
        }
    }

    // What the run's vertices and cells are told by, worked out once per
    // column and row of its lattice rather than for each of the strip's
    // indices.
    void PlaceRun(int from, int to)
    {
        const int s = s_, half = s_ / 2;
        for (Column& column : columns_) {
            const int j = column.at;
            column.tile = j / s;
            column.secondHalf = j % s >= half;
            column.corner = j % s == 0 || j == n_ - 1;
            column.nearerCorner = NearerEnd(j, column.tile * s, std::min(column.tile * s + s, n_ - 1));
            // A row shared with a coarser run takes that run's columns (the
            // column at or before each), so that no vertex lies inside its
            // edges.
            const int step = StepAt(j, from);
            const int first = from > firstRow_ ? std::max(step, StepAt(j, from - 1)) : step;
            const int last = to < lastRow_ ? std::max(step, StepAt(j, to)) : step;
            column.firstRowAt = j == n_ - 1 ? j : j / first * first;
            column.lastRowAt = j == n_ - 1 ? j : j / last * last;
            column.middleAt = j == n_ - 1 ? j : j / step * step;
        }
        for (Row& row : rows_) {
            const int k = row.at;
            row.tile = k / s;
            row.secondHalf = k % s >= half;
            row.corner = k % s == 0 || k == from || k == to;
            row.nearerCorner = NearerEnd(k, std::max(row.tile * s, from), std::min(row.tile * s + s, to));
        }
    }

    // Vertex (p, q) of the run's lattice.
    std::uint32_t RunVertex(int p, int q) const
    {
        const Column& column = columns_[static_cast<std::size_t>(p)];
        const Row& row = rows_[static_cast<std::size_t>(q)];
        const int a = column.tile, b = row.tile;
        if (row.corner && !column.corner && (FlatTile(a, b - 1) || FlatTile(a, b)))
            return At(column.nearerCorner, row.at);
        if (column.corner && !row.corner && (FlatTile(a - 1, b) || FlatTile(a, b)))
            return At(column.at, row.nearerCorner);
        const int lastIndex = static_cast<int>(rows_.size()) - 1;
        return At(q == 0 ? column.firstRowAt : q == lastIndex ? column.lastRowAt : column.middleAt, row.at);
    }

    // The tiles of the run that lie flat on their own, each a cell.
    void LayFlatTiles(int from, int to, std::vector<std::uint32_t>& calm, std::vector<std::uint32_t>& stirred) const
    {
        const int s = s_;
        for (int a = 0; a < tiles_.across && !tiles_.flatTile.empty(); ++a) {
            for (int b = from / s; b <= (to - 1) / s; ++b) {
                if (!FlatTile(a, b)) continue;
                const int corners[2][2] = {{a * s, std::min(a * s + s, n_ - 1)},
                                           {std::max(b * s, from), std::min(b * s + s, to)}};
                std::vector<std::uint32_t>* list = tiles_.IsCalm(a, b) ? &calm : &stirred;
                AppendBandedStrip(
                    2, 2, [list](int, int) { return list; },
                    [&](int p, int q) { return At(corners[0][p], corners[1][q]); });
            }
        }
    }

    // A column and a row of the run's lattice: where it lies, its tile and
    // the half of the tile, whether it runs along tiles' edges, and the
    // nearer corner of the tile along it.
    struct Row {
        int at;
        int tile = 0;
        bool secondHalf = false;
        bool corner = false;
        int nearerCorner = 0;
        // The half tiles counted along the grid: tile 0's first half 0.
        int Quarter() const { return 2 * tile + (secondHalf ? 1 : 0); }
    };
    struct Column : Row {
        // The column its vertices take on the run's first and last rows and
        // between them.
        int firstRowAt = 0, lastRowAt = 0, middleAt = 0;
    };
    const GridTiles& tiles_;
    const int n_, s_, firstRow_, lastRow_;
    std::vector<Column> columns_;  // the lattice of the run being laid
    std::vector<Row> rows_;
    // SortQuarters': quarterRows_ to each column of quarters, from the run's
    // first row's quarter.
    std::vector<std::uint8_t> quarterLists_;
    int quarterRows_ = 0, firstQuarter_ = 0;
};

void DrawRun(Stream* stream, int first, int count)
{
    const auto offset = static_cast<std::uintptr_t>(first) * sizeof(std::uint32_t);
    stream->DrawElements(GL_TRIANGLE_STRIP, count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(offset));
}

} // namespace

std::vector<std::uint32_t> MakeStripIndices(int n)
{
    // One strip per row pair across the whole lattice would hand every
    // vertex to the vertex shader twice, a full row apart: further than a
    // vertex cache reaches (llvmpipe keeps 256 vertices in a batch of 1024
    // indices, a GPU fewer). Bands of kStripBand vertices bring a vertex's
    // second use kStripBand pairs after its first. Within a band each row
    // pair runs from the band's last column to its first, the second row
    // before the first, which keeps the triangles' winding; running
    // backwards, a vertex of the next row lands in the cache slot of a vertex
    // this row has already used.
    std::vector<std::uint32_t> indices;
    if (n < 2) return indices;
    const int bands = (n - 1 + kQuadsPerBand - 1) / kQuadsPerBand;
    indices.reserve(static_cast<std::size_t>(n - 1) * (2 * (n - 1) + 4 * bands));
    for (int first = 0; first < n - 1; first += kQuadsPerBand) {
        const int last = std::min(n - 1, first + kQuadsPerBand);
        for (int r = 0; r < n - 1; ++r) {
            const std::uint32_t b = static_cast<std::uint32_t>(r * n);
            indices.push_back(b + n + last); // a repeat that starts a degenerate join
            for (int c = last; c >= first; --c) {
                indices.push_back(b + n + c);
                indices.push_back(b + c);
            }
            indices.push_back(b + first); // a repeat that ends the row pair
        }
    }
    return indices;
}

std::vector<std::uint32_t> MakeCoarseStripIndices(int n, int& side)
{
    // Vertices 0, 2, 4, ... and the last, so that the coarse lattice spans
    // the whole grid.
    std::vector<std::uint32_t> full;
    for (int i = 0; i < n; i += 2) full.push_back(static_cast<std::uint32_t>(i));
    if (n > 1 && (n - 1) % 2 != 0) full.push_back(static_cast<std::uint32_t>(n - 1));
    side = static_cast<int>(full.size());
    std::vector<std::uint32_t> indices = MakeStripIndices(side);
    const auto coarse = static_cast<std::uint32_t>(side);
    for (std::uint32_t& index : indices) index = full[index / coarse] * static_cast<std::uint32_t>(n) + full[index % coarse];
    return indices;
}

StripRange StripIndicesForRows(int n, double low, double high)
{
    StripRange range;
    if (n < 2 || !(low <= high)) return range;
    // Quads along the second coordinate, and the bands that hold them; every
    // band but the last holds kQuadsPerBand of them.
    const int quads = n - 1;
    auto quadAt = [&](double g) {
        return std::clamp(static_cast<int>(std::floor((g + 1.0) * 0.5 * quads)), 0, quads - 1);
    };
    const int firstBand = quadAt(low) / kQuadsPerBand;
    const int lastBand = quadAt(high) / kQuadsPerBand;
    const int lastBandQuads = quads - lastBand * kQuadsPerBand;
    const int lastBandSize = quads * (2 * (std::min(lastBandQuads, kQuadsPerBand) + 1) + 2);
    range.first = firstBand * FullBandIndices(n);
    range.count = (lastBand - firstBand) * FullBandIndices(n) + lastBandSize;
    return range;
}

int MakeGridStrip(int n, double low, double high, const GridTiles& tiles, std::vector<std::uint32_t>& indices)
{
    indices.clear();
    const StripRange range = StripIndicesForRows(n, low, high);
    if (range.count <= 0 || tiles.cells < 1) return 0;
    const int fullBand = FullBandIndices(n);
    const int firstRow = range.first / fullBand * kQuadsPerBand;
    const int lastRow = std::min(n - 1, ((range.first + range.count - 1) / fullBand + 1) * kQuadsPerBand);
    // The calm tiles' cells into indices, the others' after them.
    std::vector<std::uint32_t> stirred;
    TileStrip(n, firstRow, lastRow, tiles).Lay(indices, stirred);
    const int calmCount = static_cast<int>(indices.size());
    indices.insert(indices.end(), stirred.begin(), stirred.end());
    return calmCount;
}

void DrawStripInPieces(Stream* stream, int first, int count, bool paced, int pieceIndices)
{
    if (count <= 0) return;
    const GLEntryPoints& gl = GLFunctions();
    if (!paced || pieceIndices < 2 || pieceIndices % 2 != 0 || count <= pieceIndices + 2 || !gl.glFenceSync ||
        !gl.glClientWaitSync || !gl.glDeleteSync) {
        DrawRun(stream, first, count);
        return;
    }
    GLsync queued[kPiecesInFlight] = {};
    int slot = 0;
    // Each piece repeats the two indices before it, which start its first triangle.
    for (int start = 0; start + 2 < count; start += pieceIndices) {
        DrawRun(stream, first + start, std::min(pieceIndices + 2, count - start));
        if (queued[slot]) {
            gl.glClientWaitSync(queued[slot], GL_SYNC_FLUSH_COMMANDS_BIT, kWaitNanoseconds);
            gl.glDeleteSync(queued[slot]);
        }
        // Hands the piece to the rasterizer now.
        queued[slot] = gl.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
        slot = (slot + 1) % kPiecesInFlight;
    }
    for (GLsync fence : queued)
        if (fence) gl.glDeleteSync(fence);
}

} // namespace Marova
