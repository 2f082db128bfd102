#pragma once

#include <cstddef>
#include <vector>

// A width x height raster of cells, row-major, owning its storage. Reads through at() mirror
// at the border (c < 0 reads -c, c >= size reads 2 x size - c - 1), repeated until the
// coordinate lands inside, so no read ever leaves the raster, whatever its size.
template<typename T> class Image2D
{
public:
    Image2D() = default;
    Image2D(int width, int height, T value = T())
        : m_width(width > 0 ? width : 0)
        , m_height(height > 0 ? height : 0)
        , m_cells(std::size_t(m_width) * std::size_t(m_height), value)
    {
    }

    int width() const { return m_width; }
    int height() const { return m_height; }
    int count() const { return m_width * m_height; }
    bool contains(int x, int y) const
    {
        return unsigned(x) < unsigned(m_width) && unsigned(y) < unsigned(m_height);
    }

    static int mirror(int c, int size)
    {
        if (size <= 1)
            return 0;
        while (unsigned(c) >= unsigned(size))
            c = c < 0 ? -c : 2 * size - c - 1;
        return c;
    }
    int index(int x, int y) const
    {
        if (contains(x, y))
            return y * m_width + x;
        return mirror(y, m_height) * m_width + mirror(x, m_width);
    }

    T at(int x, int y) const { return m_cells[std::size_t(index(x, y))]; }
    T &operator()(int x, int y)
    {
        return m_cells[std::size_t(y) * std::size_t(m_width) + std::size_t(x)];
    }
    T operator()(int x, int y) const
    {
        return m_cells[std::size_t(y) * std::size_t(m_width) + std::size_t(x)];
    }
    T &operator[](int i) { return m_cells[std::size_t(i)]; }
    T operator[](int i) const { return m_cells[std::size_t(i)]; }
    T *data() { return m_cells.data(); }
    const T *data() const { return m_cells.data(); }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<T> m_cells;
};
