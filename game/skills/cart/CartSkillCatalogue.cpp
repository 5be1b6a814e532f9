/*
 * Turns a cart-skill label into a new handler object by using the label as an index into a table
 * of factory functions. The table's order is the only link between a number and its class, so
 * entries must keep the order of the labels.
 */
#include "game/skills/cart/CartSkillCatalogue.h"

#include "game/skills/cart/SpecialSkills.h"
#include "game/skills/cart/StatSkill.h"

namespace Tolvan::Method::CartSkill {

namespace {

// Every instance has the same signature, whatever the class, so all fit in one array of plain
// function pointers.
template <class T>
std::unique_ptr<ISkillHandler> Make() {
    return std::make_unique<T>();
}

using Factory = std::unique_ptr<ISkillHandler> (*)();

// In label order.
constexpr Factory kFactories[kCount] = {
    Make<SuperFireGas>,
    Make<TestFireGas>,
    Make<Kiosk>,
    Make<HandmadeNumberTicket>,
    Make<SilverAlloyCoating>,
    Make<BrassAlloyCoating>,
    Make<PromotionalInflatableDoll>,
    Make<Flyer>,
    Make<SuperCheeseTopping>,
    Make<CheapChesseTopping>,
    Make<NutritionEncyclopedia>,
    Make<InternetResources>,
    Make<SNSFollowBack>,
    Make<OnewaySNSFollow>,
    Make<MiniBurnPan>,
    Make<Scissors>,
    Make<SuperProtein>,
    Make<ChickenBreast>,
    Make<TallFootrest>,
    Make<Tiptoe>,
    Make<PocketWatch>,
    Make<BrokenPocketWatch>,
    Make<MoltenCore>,
    Make<HotFryingPan>,
    Make<GodOfDough>,
    Make<GodOfTopping>,
    Make<GodOfFlippers>,
    Make<GodOfFire>,
    Make<FountainPen>,
    Make<Autograph>,
    Make<KittenSticker>,
    Make<PuppySticker>,
    Make<MeawnaLisa>,
    Make<ColoringBook>,
    Make<Wig>,
    Make<Bald>,
    Make<BurngoldPocket_S>,
    Make<BurngoldPocket_M>,
    Make<BurngoldPocket_L>,
    Make<BurngoldPocket_XL>,
    Make<LordOfDough>,
    Make<LordOfTopping>,
    Make<LordOfFlippers>,
    Make<LordOfFire>,
    Make<ClearanceSale>,
};

}  // namespace

std::unique_ptr<ISkillHandler> MakeHandler(int label) {
    // Keeps the index inside the array: 44 is the last valid label, 45 and -1 give null.
    if (label < 0 || label >= kCount) {
        return nullptr;
    }
    // An entry dropped from the table would shift the later labels and leave a null pointer in the
    // last place, to be called here.
    return kFactories[label]();
}

}  // namespace Tolvan::Method::CartSkill
