// include_order_check <source root> <layer list>: prints every include that
// breaks the layer order and exits 1 when there is one (2 when the list
// itself cannot be read).
#include "IncludeOrder.h"

#include <fstream>
#include <iostream>
#include <stdexcept>

int main(int argc, char **argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: include_order_check <source root> <layer list>\n";
        return 2;
    }
    std::ifstream list(argv[2]);
    if (!list)
    {
        std::cerr << "cannot read " << argv[2] << "\n";
        return 2;
    }
    try
    {
        const Vyn::IncludeOrder::LayerOrder order = Vyn::IncludeOrder::LayerOrder::parse(list);
        const auto violations = Vyn::IncludeOrder::checkTree(argv[1], order);
        for (const auto &violation : violations)
            std::cout << Vyn::IncludeOrder::format(violation) << "\n";
        if (violations.empty()) return 0;
        std::cout << violations.size() << " include(s) out of the layer order of " << argv[2] << "\n";
        return 1;
    }
    catch (const std::exception &error)
    {
        std::cerr << error.what() << "\n";
        return 2;
    }
}
