// The control that switches between the spanning trees of --tree: a list
// of their names among the controls, there only when there are several,
// following the tree shown.
export function wire_tree_control(select, navigation) {
  const names = navigation.treeNames;
  if (names.length < 2) return;
  for (const name of names) {
    const option = document.createElement("option");
    option.textContent = name;
    select.append(option);
  }
  select.hidden = false;
  select.addEventListener("change", () => navigation.tree(select.selectedIndex));
  const follow = () => {
    select.selectedIndex = navigation.treeShown();
  };
  follow();
  navigation.onChanged(follow);
}
