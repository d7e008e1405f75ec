#include "vl/ranking/clsRankingEngine.h"
